/*
 * Wraps a QButtonGroup in a group box: buttons are made from captions, take their caption's
 * position as their id, and are stacked in a vertical layout.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), m_buttons(new QButtonGroup(this))
{
    m_buttons->setExclusive(true);
    // Only the button being checked emits, so a switch from one item to another signals once, with
    // the new id.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT itemChanged(id);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
}

void RadioGroup::setItems(const QStringList& captions)
{
    // Old buttons are deleted before new ones are made, so ids stay equal to the captions'
    // positions.
    qDeleteAll(m_buttons->buttons());
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions.at(i), this);
        radio->setObjectName(objectName() + QStringLiteral("Item%1").arg(i));
        m_buttons->addButton(radio, i);
        layout()->addWidget(radio);
    }
}

QStringList RadioGroup::items() const
{
    QStringList captions;
    for (const QAbstractButton* button : m_buttons->buttons())
        captions << button->text();
    return captions;
}

int RadioGroup::itemIndex() const
{
    // -1 when no button is checked, which is the state right after setItems.
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* button = m_buttons->button(index))
        button->setChecked(true);
}

// Chains every button in turn after previous, then next after the last one.
void RadioGroup::placeInTabOrder(QWidget* previous, QWidget* next) const
{
    for (QAbstractButton* button : m_buttons->buttons()) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, next);
}

QAbstractButton* RadioGroup::item(int index) const
{
    return m_buttons->button(index);
}
