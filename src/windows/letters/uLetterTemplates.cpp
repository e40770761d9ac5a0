/*
 * Lets the user edit and keep the text of each claim letter kind, one kind at a time. The combo
 * box lists every kind; showLetter reads the kind's stored text into the editor and keeps it in
 * m_loaded, the baseline that hasTypedChanges compares the editor against. Switching kinds or
 * closing first goes through settleTypedChanges, which may save, let the changes go, or stay. A
 * save refused with a ClaimError is reported and leaves the typed text in place.
 */
#include "uLetterTemplates.h"

#include "ClaimValues.h"
#include "ScreenFit.h"
#include "ui_uLetterTemplates.h"

#include <QSignalBlocker>

using Letters::Kind;

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");

QString inBraces(const QString& placeholder)
{
    return QLatin1Char('{') + placeholder + QLatin1Char('}');
}
} // namespace

TfrmLetterTemplates::TfrmLetterTemplates(TDM& dm, QWidget* parent, Kind kind)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLetterTemplates>()), m_dm(dm), m_kind(kind)
{
    ui->setupUi(this);
    fitToScreen(*this);
    for (Kind each : Letters::allKinds())
        ui->cbKind->addItem(Letters::kindText(each), int(each));
    {
        const QSignalBlocker quiet(ui->cbKind);
        ui->cbKind->setCurrentIndex(ui->cbKind->findData(int(kind)));
    }
    showLetter(kind);

    connect(ui->cbKind, &QComboBox::currentIndexChanged, this,
            guarded(this, &TfrmLetterTemplates::chooseKind));
    connect(ui->lbPlaceholders, &QListWidget::itemDoubleClicked, this,
            guarded(this, &TfrmLetterTemplates::insertPlaceholder));
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { runGuarded([this] { save(); }); });
    connect(ui->BtnRestore, &QPushButton::clicked, this,
            guarded(this, &TfrmLetterTemplates::restoreDefault));
    connect(ui->BtnClose, &QPushButton::clicked, this, &TfrmLetterTemplates::reject);
}

TfrmLetterTemplates::~TfrmLetterTemplates() = default;

bool TfrmLetterTemplates::hasTypedChanges() const
{
    return ui->memBody->toPlainText() != m_loaded;
}

void TfrmLetterTemplates::showLetter(Kind kind)
{
    m_kind = kind;
    // The stored text becomes the baseline: from here hasTypedChanges stays false until the user
    // types.
    m_loaded = Letters::bodyOf(m_dm, kind);
    ui->memBody->setPlainText(m_loaded);
    ui->lbPlaceholders->clear();
    for (const QString& placeholder : Letters::placeholdersOf(kind))
        ui->lbPlaceholders->addItem(inBraces(placeholder));
}

// The letter stays as it is while the user keeps the typed changes to the one shown.
void TfrmLetterTemplates::chooseKind(int index)
{
    const Kind chosen = Kind(ui->cbKind->itemData(index).toInt());
    if (chosen == m_kind)
        return;
    if (settleTypedChanges() == Leaving::Stay) {
        // The combo box goes back to the shown kind with its signal blocked, so putting it back
        // does not call chooseKind again.
        const QSignalBlocker quiet(ui->cbKind);
        ui->cbKind->setCurrentIndex(ui->cbKind->findData(int(m_kind)));
        return;
    }
    showLetter(chosen);
}

void TfrmLetterTemplates::insertPlaceholder(QListWidgetItem* item)
{
    if (!item)
        return;
    ui->memBody->insertPlainText(item->text());
    ui->memBody->setFocus();
}

bool TfrmLetterTemplates::save()
{
    const QString typed = ui->memBody->toPlainText();
    try {
        Letters::saveBody(m_dm, m_kind, typed);
    } catch (const Claims::ClaimError& refused) {
        dialogs().inform(KivaroError + refused.message());
        ui->memBody->setFocus();
        return false;
    }
    // The baseline moves only after a save that went through, so a refused save still counts as
    // unsaved changes.
    m_loaded = typed;
    return true;
}

void TfrmLetterTemplates::restoreDefault()
{
    if (!dialogs().confirm(QStringLiteral("Put the default text of the %1 back? The text kept "
                                          "now, and anything typed, is replaced.")
                               .arg(Letters::kindText(m_kind).toLower())))
        return;
    Letters::restoreDefault(m_dm, m_kind);
    // Reloading also resets m_loaded, so the replaced text is not taken for typed changes.
    showLetter(m_kind);
}

Leaving TfrmLetterTemplates::settleTypedChanges()
{
    return ::settleTypedChanges(hasTypedChanges(), QStringLiteral("the"),
                                Letters::kindText(m_kind).toLower(), [this] { return save(); });
}

void TfrmLetterTemplates::reject()
{
    // Any answer but Stay closes the window: a saved text, or changes the user let go.
    if (settleTypedChanges() != Leaving::Stay)
        QDialog::reject();
}
