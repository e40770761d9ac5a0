/*
 * Sets up one register for the assessment windows' tests. The clock is fixed at Now, the claim
 * rules pay by assessment with a 2.00 share and 10 standing days, and the dues rate for 2025 is
 * set. member adds a member who paid her 2025 dues. calledFor records that member's death,
 * receives both documents, reviews and approves the claim, and calls its assessment, due on DueOn.
 * open builds the Window over the data module. The lookup helpers find controls by objectName and
 * stop the whole run with qFatal when one is missing.
 */
#pragma once

#include "Assessments.h"
#include "ClaimRules.h"
#include "Claims.h"
#include "Clock.h"
#include "DateValue.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "ListLine.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <memory>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// What the assessment windows' tests share: a register whose claim rules raise the benefit by
// assessment, members in good standing, an approved death called, and one window over them.
namespace assessmenttest {

// Now falls 36 days after CalledOn and 26 days after DueOn.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));
const QDate CalledOn(2026, 5, 10);
const QDate DueOn(2026, 5, 20);

// Another user's change shows "within a few seconds"; the wait only bounds a failing test.
constexpr int ShowsWithin = 20000;

// Keeps the first ten characters of DateValue's ISO format and sets the time to midnight, so a
// stored day reads like "1990-05-01T00:00:00".
inline QString storedDay(const QDate& day)
{
    return day.toString(DateValue::isoFormat().left(10)) + QStringLiteral("T00:00:00");
}

template <typename Window> struct Fixture
{
    TestRegister reg;
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    TDM dm;
    std::unique_ptr<Window> window;

    Fixture()
    {
        // Fixing the clock before OnCreate keeps the data module from ever seeing the real time.
        Clock::setFixed(Now);
        dm.OnCreate(reg.settingsReader());
        Claims::setRules(dm, {{QStringLiteral("AmountMethod"), QStringLiteral("assessment")},
                              {QStringLiteral("AssessmentShare"), QStringLiteral("2.00")},
                              {QStringLiteral("StandingDays"), QStringLiteral("10")}});
        // Sets the rate for 2025, the year that member() records a payment for.
        Dues::setRate(dm, 2025, 3000);
    }
    ~Fixture()
    {
        // The window is destroyed before the clock is released, so it still reads the fixed time
        // while it closes.
        window.reset();
        Clock::release();
    }

    // A member of long standing who paid her 2025 dues.
    int member(const QString& last, const QString& first, const QVariantMap& more = {})
    {
        QVariantMap columns{{QStringLiteral("Joined"), storedDay(QDate(1990, 5, 1))},
                            {QStringLiteral("Company"), QStringLiteral("Engine 1")},
                            {QStringLiteral("Status"), QStringLiteral("Active")},
                            {QStringLiteral("Relation"), QStringLiteral("Wife")}};
        // insert replaces a default column with the same key, so the columns in more override the
        // defaults.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        const int id = reg.addMember(last, first, columns);
        Dues::NewPayment payment;
        payment.memberId = id;
        payment.year = 2025;
        payment.paidOn = QDate(2025, 3, 1);
        Dues::addPayment(dm, payment);
        return id;
    }

    // The member's death approved and its assessment called.
    Assessments::Assessment calledFor(int deceased)
    {
        Claims::Death death;
        death.died = QDate(2026, 5, 1);
        death.reportedOn = death.died;
        // The death is dated and reported on May 1, nine days before CalledOn.
        Claims::Claim claim = Claims::recordDeath(dm, deceased, death);
        Claims::receiveDocument(dm, claim.id, Claims::DocumentKind::DeathCertificate, death.died);
        Claims::receiveDocument(dm, claim.id, Claims::DocumentKind::ClaimantStatement, death.died);
        // The claim is reviewed and then approved, in that order, before its assessment can be
        // called.
        claim = Claims::act(dm, claim, Claims::Action::Review);
        claim = Claims::act(dm, claim, Claims::Action::Approve);
        return Assessments::call(dm, claim.id, DueOn, CalledOn);
    }

    template <typename... Args> void open(Args&&... args)
    {
        // The window's constructor takes the data module first, then any arguments that open()
        // forwards.
        window = std::make_unique<Window>(dm, std::forward<Args>(args)...);
        window->show();
        // On failure, QVERIFY returns from open and fails the current test.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T = QWidget> T* get(const char* name) const
    {
        // The template keyword is needed because the window's type depends on Window.
        T* widget = window->template findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    void click(const char* name) const
    {
        QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton);
    }
    QListWidget* list(const char* name = "LBMembers") const { return get<QListWidget>(name); }
    QStringList lines(const char* name = "LBMembers") const
    {
        QStringList shown;
        for (int row = 0; row < list(name)->count(); ++row)
            shown << list(name)->item(row)->text();
        return shown;
    }
    QListWidgetItem* lineOf(int memberId) const
    {
        for (int row = 0; row < list()->count(); ++row)
            if (listLineId(list()->item(row)->text()) == memberId)
                return list()->item(row);
        // qFatal does not return, so no return statement follows the loop.
        qFatal("member %d is not listed", memberId);
    }
    void tick(int memberId, bool ticked = true) const
    {
        // Sets the check state directly, without a click.
        lineOf(memberId)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // The identifiers of the lines ticked, in the list's order.
    QList<int> ticked() const
    {
        QList<int> ids;
        for (int row = 0; row < list()->count(); ++row)
            if (list()->item(row)->checkState() == Qt::Checked)
                ids << listLineId(list()->item(row)->text());
        return ids;
    }
    QString status(int memberId) const
    {
        // Reads the Status column straight from KivMaster, with the id formatted into the SQL
        // text.
        return reg
            .scalar(QStringLiteral("select Status from KivMaster where ID = %1").arg(memberId))
            .toString();
    }
};

} // namespace assessmenttest
