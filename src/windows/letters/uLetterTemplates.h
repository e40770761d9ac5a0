#pragma once

#include "Dialogs.h"
#include "LetterTemplates.h"

#include <memory>
#include <QDialog>

namespace Ui {
class TfrmLetterTemplates;
}

class QListWidgetItem;
class TDM;

// The texts of the claim letters, one letter at a time: its text in a plain editor, the
// placeholders it may use beside it (a double-click inserts one at the cursor). Save keeps the
// text in the register, refusing one that names a placeholder the letter does not know (the text
// stays as typed); Restore Default puts the default text back once the user agrees. Leaving a
// letter with typed changes, for another or by closing, asks first.
class TfrmLetterTemplates : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLetterTemplates(TDM& dm, QWidget* parent = nullptr,
                                 Letters::Kind kind = Letters::Kind::Condolence);
    ~TfrmLetterTemplates() override;

    Letters::Kind shownKind() const { return m_kind; }
    bool hasTypedChanges() const;

    void reject() override;

private:
    void chooseKind(int index);
    void showLetter(Letters::Kind kind);
    void insertPlaceholder(QListWidgetItem* item);
    // Returns whether the text was saved; a refusal is shown and the text stays as typed.
    bool save();
    void restoreDefault();
    Leaving settleTypedChanges();

    std::unique_ptr<Ui::TfrmLetterTemplates> ui;
    TDM& m_dm;
    Letters::Kind m_kind;
    QString m_loaded; // the text as the register gave it
};
