#pragma once

#include "Claims.h"

#include <memory>
#include <optional>
#include <QDialog>
#include <QVariantMap>

namespace Ui {
class TfrmRecordDeath;
}

// What the secretary knows of a member's death. OK writes it: for the member on view the claim
// and the member's removal into the archive, for an archived member the claim alone. A refusal is
// shown and the dialog stays open with everything typed.
class TfrmRecordDeath : public QDialog
{
    Q_OBJECT

public:
    // The member on view, with her row as the main window loaded it.
    TfrmRecordDeath(qint64 memberId, const QVariantMap& loadedMember, const QString& subject,
                    QWidget* parent = nullptr);

    // A member removed earlier, by her archive row; the beneficiary boxes are shown when the
    // archive holds no beneficiary for her.
    struct Archived
    {
        int deletionId = 0;
        bool beneficiaryWanted = false;
    };
    TfrmRecordDeath(const Archived& archived, const QString& subject, QWidget* parent = nullptr);
    ~TfrmRecordDeath() override;

    // The claim OK opened; none until then.
    const std::optional<Claims::Claim>& claim() const { return m_claim; }

private:
    void prepare(const QString& subject, const QString& whatHappens);
    void BtnOkClick();
    // The boxes as a death; nothing (after saying why) when a date box holds no whole date.
    std::optional<Claims::Death> typedDeath();
    Claims::Beneficiary typedBeneficiary() const;
    Claims::Claim write(const Claims::Death& death);

    std::unique_ptr<Ui::TfrmRecordDeath> ui;
    qint64 m_memberId = 0;
    QVariantMap m_loadedMember;
    std::optional<Archived> m_archived;
    std::optional<Claims::Claim> m_claim;
};
