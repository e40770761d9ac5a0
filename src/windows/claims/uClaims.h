#pragma once

#include "AssessmentPrintouts.h"
#include "Assessments.h"
#include "Claims.h"
#include "Dialogs.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDialog>
#include <QStringList>
#include <vector>

class QPushButton;
class RegisterWatch;

namespace Ui {
class TfrmClaims;
}

// The death-benefit claims: the list with a find box and filters by year and state, and the
// claim chosen in it with its member as on the date of death, beneficiary, payees, documents,
// rules, amounts, decision and payments. Its action buttons are the ones the claim's state
// allows, as the state table says. It follows other users' changes; what was typed stays, and
// leaving it asks first.
class TfrmClaims : public QDialog
{
    Q_OBJECT

public:
    // Opens with the claim given on view (0: none).
    explicit TfrmClaims(qint64 claimId = 0, QWidget* parent = nullptr);
    ~TfrmClaims() override;

    // The claim on view as it was last read.
    const std::optional<Claims::Claim>& claimOnView() const { return m_claim; }

public Q_SLOTS:
    // Closing (Esc too) asks first about what was typed and not saved.
    void reject() override;

private:
    // What the user may type and save: the payees, the amounts and the note.
    struct Typed
    {
        QStringList payees;
        QStringList amounts;
        QString note;
        bool operator==(const Typed&) const = default;
    };

    void prepareChoosers();
    void connectButtons();
    void fillYears();
    void fillList();
    void refillKeepingPlace();
    void chooseClaimRow(qint64 claimId);
    std::optional<qint64> chosenClaimId() const;
    void onClaimChosen();
    void followOthers(const QStringList& tables);

    void loadClaim(qint64 claimId);
    // After the window's own write: the claim read again, what was typed elsewhere kept.
    void reloadKeepingTyped();
    void showClaim();
    void showMember();
    void showDeath();
    void showBeneficiary();
    void showPayees();
    void showDocuments();
    void showReview();
    void showAmounts();
    void showDecision();
    void showPayments();
    void showActions();
    void clearClaim();
    void clearActionInputs();
    void putBack(const Typed& typed, const Typed& loaded);

    Typed typed() const;
    bool hasTypedChanges() const;
    Leaving settleTypedChanges();
    // What was typed for the payees, amounts and note is saved or let go before an action, so
    // that the action meets the claim as it is stored; false when the user stays with it.
    bool settledBeforeAction();
    // Writes the parts that were typed; a refusal is shown and the rest stays typed.
    bool saveTyped();
    std::vector<Claims::Payee> typedPayees() const;
    void savePayees();
    void saveAmounts();
    void saveNote();
    void BtnSavePayeesClick();
    void BtnSaveAmountsClick();
    void BtnSaveNoteClick();
    void BtnAddPayeeClick();
    void BtnRemovePayeeClick();
    void BtnReceivedClick();
    void BtnNotReceivedClick();
    void showScans();
    // A scan is attached to the claim's member as the main window attaches a document.
    void BtnAttachScanClick();
    void openScan();
    void onDocumentChosen();
    void onPayeeChosen(int index);
    void BtnUndoClick();
    void act(Claims::Action action);
    Claims::Decision typedDecision() const;
    void payClaim();
    Claims::ClaimPayment typedPayment() const;
    void showLetter(int kind);
    void BtnPrintRegisterClick();
    void BtnLetterTextsClick();
    // Runs a write; a refusal is shown, what was typed stays, and the result is false.
    bool tryWrite(const std::function<void()>& write);

    // The claim's assessment: why none can be called, the call, or its figures and follow-ups.
    void showAssessment();
    QString assessmentStanding() const;
    void showCallBox();
    void showAssessmentFigures();
    void enableAssessmentButtons();
    bool canCallAssessment() const;
    void clearAssessment();
    void BtnCallAssessmentClick();
    void BtnRecordReminderClick();
    void BtnCloseCollectionClick();
    void BtnCollectAssessmentClick();
    void showNotices(Letters::Kind kind);
    AssessmentGroup chosenGroup() const;
    void BtnAssessmentLabelsClick();
    void BtnEmailListClick();
    void BtnLoseStandingClick();
    void BtnPrintAssessmentClick();

    std::unique_ptr<Ui::TfrmClaims> ui;
    std::optional<Claims::Claim> m_claim;
    std::vector<Claims::ClaimDocument> m_documents;
    // The names of the documents attached to the claim's member.
    QStringList m_scans;
    std::vector<Claims::Payee> m_payees;
    std::vector<Claims::ClaimPayment> m_payments;
    Claims::Rules m_rules;
    std::optional<Assessments::Assessment> m_assessment;
    Assessments::Cents m_benefit = 0;
    // The claim the due date box was last set for: another claim's default replaces it.
    qint64 m_dueSetFor = 0;
    // The typed parts as the claim on view filled them: anything else was typed.
    Typed m_loaded;
    std::vector<std::pair<Claims::Action, QPushButton*>> m_actionButtons;
    RegisterWatch* watch = nullptr;
    // While the list follows other users or is filled again, its selection is put back, not
    // chosen.
    bool following = false;
};
