#pragma once

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

// A captioned group of radio buttons made from a list of item captions. Items are numbered from
// 0; -1 is no item.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList& captions);

    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* item(int index) const;

    // Puts the group's items in the window's tab order right after previous, and next after them.
    void placeInTabOrder(QWidget* previous, QWidget* next) const;

Q_SIGNALS:
    // Another item was chosen, by the user or the program.
    void itemChanged(int index);

private:
    QButtonGroup* m_buttons;
};
