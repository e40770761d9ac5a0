/*
 * Builds the query for the members called for an assessment, filtered to unpaid shares when asked
 * and by whether any part of an address is on file. It serves that query two ways. AddresseeReader
 * owns a statement and turns its rows, one at a time, into trimmed Addressee values.
 * selectAddressees sets the same SQL, with whole member rows, on a statement the caller owns. Both
 * first look the assessment up, so an unknown id throws before any member is read.
 */
#include "AssessmentAddressees.h"

#include "Assessments.h"
#include "RowReader.h"
#include "Statement.h"
#include "uDataModule.h"

namespace Assessments {

namespace {
QString reachCondition(Reach reach)
{
    // A member counts as addressed when any of the four columns holds more than blanks; coalesce
    // turns a null into empty text first.
    const QString addressed = QStringLiteral(
        "(trim(coalesce(m.Address, '')) <> '' or trim(coalesce(m.Town, '')) <> '' or "
        "trim(coalesce(m.State, '')) <> '' or trim(coalesce(m.Zip, '')) <> '')");
    switch (reach) {
    case Reach::Addressed:
        return QStringLiteral(" and ") + addressed;
    case Reach::WithoutAddress:
        return QStringLiteral(" and not ") + addressed;
    case Reach::Any:
        break;
    }
    // Reach::Any adds no condition, so every member called is selected.
    return {};
}

// The members of the assessment still on the register; an archived member has no row to join.
QString membersOf(const QString& columns, bool owingOnly, Reach reach)
{
    // The inner join drops any share whose member row is gone. Both %2 and %3 start with " and ",
    // so they chain after the assessment test. Sorting last by member id keeps two members with
    // the same names in a fixed order.
    return QStringLiteral("Select %1 from AssessmentShares s join KivMaster m on m.ID = s.MemberID "
                          "where s.AssessmentID = :Param1%2%3 order by m.LastName, m.Firstname, "
                          "s.MemberID")
        .arg(columns, owingOnly ? QStringLiteral(" and s.PaidOn is null") : QString(),
             reachCondition(reach));
}

const QString AddresseeColumns =
    QStringLiteral("m.ID, m.LastName, m.Firstname, m.Company, m.Address, m.Town, m.State, m.Zip, "
                   "m.EmailAddress");
} // namespace

// statement is declared before rows, so it is built first and destroyed last. The optional lets
// the reader be made only after the parameter is bound.
struct AddresseeReader::Rows
{
    Rows(TDM& dm, qint64 assessmentId, bool owingOnly, Reach reach)
        : statement(dm.FDConnection, membersOf(AddresseeColumns, owingOnly, reach))
    {
        assessmentById(dm, assessmentId);
        statement.bindInteger(QStringLiteral("Param1"), assessmentId);
        rows.emplace(statement.read());
    }

    Statement statement;
    std::optional<RowReader> rows;
};

AddresseeReader::AddresseeReader(TDM& dm, qint64 assessmentId, bool owingOnly, Reach reach)
    : m_rows(std::make_unique<Rows>(dm, assessmentId, owingOnly, reach))
{
}
AddresseeReader::AddresseeReader(AddresseeReader&&) noexcept = default;
AddresseeReader& AddresseeReader::operator=(AddresseeReader&&) noexcept = default;
AddresseeReader::~AddresseeReader() = default;

std::optional<Addressee> AddresseeReader::next()
{
    // The fields are read by position, following AddresseeColumns: 0 is the member id, then 1 to 8
    // are names, company, address parts and e-mail.
    RowReader& rows = *m_rows->rows;
    if (!rows.next())
        return std::nullopt;
    return Addressee{rows.field(0).asInteger(), rows.text(1).trimmed(), rows.text(2).trimmed(),
                     rows.text(3).trimmed(),    rows.text(4).trimmed(), rows.text(5).trimmed(),
                     rows.text(6).trimmed(),    rows.text(7).trimmed(), rows.text(8).trimmed()};
}

void selectAddressees(TDM& dm, Statement& members, qint64 assessmentId, bool owingOnly, Reach reach)
{
    assessmentById(dm, assessmentId);
    members.setSql(membersOf(QStringLiteral("m.*"), owingOnly, reach));
    members.bindInteger(QStringLiteral("Param1"), assessmentId);
}

} // namespace Assessments
