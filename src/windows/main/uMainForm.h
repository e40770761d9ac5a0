#pragma once

#include <QMainWindow>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class DateBox;
class ListFind;
enum class Leaving;
class QAction;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QTimer;
class RegisterWatch;
class StatementModel;
class Statement;

namespace Ui {
class TfrmMainForm;
}

// The register's working surface: the member list, the member and beneficiary boxes, the
// member's documents, and the buttons of every other function. Closing it ends the program.
class TfrmMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMainForm(QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    // Reads the list first and only then replaces its lines: when the register cannot be read the
    // list stays as it was, the user is told, and the result is false.
    bool PrepareListBox(const QString& OrderStr);
    void GetRecord(int IDNumber);
    void pointListAtMemberOnView();
    void SetButtons(bool Flag);
    void PrepareDocuments();
    // False, with everything left as it was, when the list could not be read again.
    bool ClearFields();
    // Records a copied document for the shown member; reports its own failure, returns success.
    bool InsertDocuments(const QString& FileName);
    // Where the file dialog starts: the folder that holds the documents folder setting.
    static QString documentsDialogFolder(const QString& documentsSetting);
    // The name a document is attached under: its own when no file in the folder has it, otherwise
    // the next free one, "Scan (2).pdf", "Scan (3).pdf" and so on; a name that ends in " (N)"
    // already goes on counting from N.
    static QString freeDocumentName(const QString& fileName,
                                    const std::function<bool(const QString& name)>& taken);
    // Removes the shown member into the archive, the archive row written from the boxes as they
    // stand; part of the removal's transaction, given the member's row as it stands. Returns the
    // archive row's identifier, 0 when no member is shown.
    qint64 SetMemberDelete(const QVariantMap& stored);

    int currentMemberID() const { return CurrentMemberID; }

    // The status bar's clock: each reading taken by its caller, separators from the locale.
    static QString clockText(const QDateTime& dateReading, const QDateTime& timeReading,
                             const QLocale& locale);
    // The ORDER BY clause of each "Index By" item.
    static QString orderClause(int item);

protected:
    // Closing asks first about what was typed and not saved; Cancel keeps the window open. A
    // window that will close then offers a backup when one is due.
    void closeEvent(QCloseEvent* event) override;
    // Esc works as the Cancel button while it is enabled.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    void fillMemberList(const QString& order);
    void followOthers(const QStringList& tables);
    void reloadUneditedMember();
    void reloadDocuments();
    // Reads the shown member's documents, throwing when they cannot be read.
    void readDocuments();
    void showDocuments();
    // What the member and beneficiary boxes hold, to tell whether anything was typed since.
    QStringList memberBoxTexts() const;
    void OnRGClick(int item);
    void OnMembersClick();
    void OnTimer();
    void BtnCloseClick();
    void BtnAddClick();
    void BtnSaveClick();
    bool saveMember();
    bool hasTypedChanges() const;
    Leaving settleTypedChanges();
    bool textsFitTheirColumns();
    void refillKeepingPlace();
    void toggleCardMark();
    void setCardMark(bool marked);
    void showCardMarkActions();
    void completeJoiningNonMember(const QVariantMap& row);
    void dropJoiningNonMember();
    void BtnCancelClick();
    void BtnDeleteClick();
    void BtnAllNamesClick();
    void BtnCancelNamesClick();
    void Btn11990Click();
    void BtnNonMembersClick();
    void ViewDeleteButtonClick();
    void BtnPrintClick();
    void BtnDuplicatesClick();
    void BtnAddDocumentClick();
    void BtnRemoveDocumentClick();
    void BtnHistoryClick();
    void BtnDuesClick();
    void BtnCollectDuesClick();
    void BtnRecordDeathClick();
    // The member on view as she is stored, typed changes settled first; false when she is not.
    bool settleMemberOnView();
    void BtnClaimsClick();
    void BtnReinstateClick();
    void showStanding(bool lost);
    void OnDblClick();
    int currentDocumentRow() const;

    void bindMemberBoxes(Statement& statement) const;
    void keepOwnCardMarks();
    void clearBoxes();
    void resetRecordArea();
    void returnToIdle();
    using CaptionedDate = std::pair<DateBox*, const QLabel*>;
    bool datesAreSound(std::initializer_list<CaptionedDate> boxes);

    void setPictures();
    void setPanelsEnabled(bool enabled);
    void showNoRegister();
    bool refusedForNoRegister() const;

    Ui::TfrmMainForm* ui;
    // No register opened at start-up: the buttons say how to make one.
    bool withoutRegister = false;
    int CurrentMemberID = 0;
    // The shown member's row as it was loaded: a Save or Delete checks that nobody changed it
    // since.
    QVariantMap LoadedMember;
    // The boxes as the shown member filled them (or as Add left them): anything else was typed.
    QStringList LoadedBoxTexts;
    // The non-member being completed as a new member, 0 when none; her row as it was handed
    // over, which her removal with the member's Save checks.
    int JoiningNonMemberID = 0;
    QVariantMap JoiningNonMember;
    // The order the list was last filled in, which a fill with other users' changes keeps.
    QString ListOrder;
    RegisterWatch* watch = nullptr;
    // While the list follows other users, its selection is put back, not chosen.
    bool following = false;
    QTimer* Timer1;
    QLabel* versionPanel;
    QLabel* clockPanel;
    StatementModel* documentsModel;
    ListFind* finder = nullptr;
    QAction* markCardAction;
    QAction* clearCardAction;
};

extern TfrmMainForm* frmMainForm;
