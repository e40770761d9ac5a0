/*
 * Turns a group's text into a Group, back into text and into words, and lists the group's members.
 * selectionOf gives each kind either an SQL condition with its binding or a set of ids found by
 * another reader (dues owed, shares owing, the ids typed). forEachMember runs one query on
 * KivMaster in name order and, when there is a set, passes only rows whose ID is in it. membersOf
 * and mailOf are its two visitors: one collects ids, the other files addresses.
 */
#include "MemberGroups.h"

#include "Assessments.h"
#include "DuesReaders.h"
#include "RowReader.h"
#include "Statement.h"
#include "uDataModule.h"

#include <functional>
#include <optional>
#include <set>

namespace Groups {

namespace {
// Compared exactly: "All", " all" and "Company:X" are refused.
const QString All = QStringLiteral("all");
const QString Marked = QStringLiteral("marked");
const QString CompanyPrefix = QStringLiteral("company:");
const QString MembersPrefix = QStringLiteral("members:");
const QString OwingDuesPrefix = QStringLiteral("owing-dues:");
const QString OwingAssessmentPrefix = QStringLiteral("owing-assessment:");

[[noreturn]] void refuse(const QString& text)
{
    throw GroupError(QStringLiteral("\"%1\" is not a group: give all, marked, company:CODE, "
                                    "members:ID,ID,..., owing-dues:YEAR or owing-assessment:ID")
                         .arg(text));
}

// A positive whole number, or the whole text refused.
qint64 positiveNumber(const QString& digits, const QString& text)
{
    // Examples: "12" gives 12; "0", "-3", "+12", " 12", "1.5" and "" refuse the whole text.
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok || number <= 0 || digits.trimmed() != digits || digits.startsWith(u'+'))
        refuse(text);
    return number;
}

// Empty parts are kept, so "members:" and "members:1,,2" are refused; duplicates stay: "1,2,2"
// gives 1, 2, 2.
std::vector<qint64> idsOf(const QString& list, const QString& text)
{
    std::vector<qint64> ids;
    for (const QString& id : list.split(u','))
        ids.push_back(positiveNumber(id, text));
    return ids;
}

// Which rows of KivMaster belong: a condition SQL can test, or the ids another reader found.
struct Selection
{
    // A condition of its own, empty for none; bind fills its parameters, if it has any.
    QString where;
    std::function<void(Statement&)> bind;
    // When set, only rows whose ID is in it pass; unset, every row the query returns passes.
    std::optional<std::set<qint64>> only;
};

std::set<qint64> owingDuesIds(TDM& dm, int year)
{
    std::set<qint64> ids;
    for (const Dues::MemberDues& member : Dues::owedIn(dm, year))
        ids.insert(member.memberId);
    return ids;
}

std::set<qint64> owingShareIds(TDM& dm, qint64 assessmentId)
{
    Assessments::assessmentById(dm, assessmentId); // an assessment that does not exist is refused
    std::set<qint64> ids;
    for (const Assessments::Share& share : Assessments::sharesOwing(dm, assessmentId))
        ids.insert(share.memberId);
    return ids;
}

Selection selectionOf(TDM& dm, const Group& group)
{
    // Everyone falls to the empty Selection: no condition, no set, every row.
    switch (group.kind) {
    case Kind::Everyone:
        break;
    case Kind::CardMarked:
        return {QStringLiteral("where Cards = :Cards"),
                [](Statement& s) { s.bindBoolean(QStringLiteral("Cards"), true); },
                {}};
    case Kind::Company:
        // The binding holds group by reference, so the Selection must not outlive it;
        // forEachMember uses it within the call.
        return {QStringLiteral("where Company = :Company"),
                [&group](Statement& s) { s.bindText(QStringLiteral("Company"), group.company); },
                {}};
    case Kind::Listed:
        // Ids with no row in KivMaster drop out, and the typed order and duplicates are lost:
        // members come in name order, once each.
        return {{}, {}, std::set<qint64>(group.ids.begin(), group.ids.end())};
    case Kind::OwingDues:
        return {{}, {}, owingDuesIds(dm, group.year)};
    case Kind::OwingAssessment:
        return {{}, {}, owingShareIds(dm, group.assessmentId)};
    }
    return {};
}

// Hands each member of the group to visit in name order; the columns begin with ID.
void forEachMember(TDM& dm, const Group& group, const QString& columns,
                   const std::function<void(const RowReader&)>& visit)
{
    // Other readers, for dues or shares, run here, before the member query opens.
    const Selection selection = selectionOf(dm, group);
    // Ordering by ID last gives members with equal names a fixed order.
    Statement members(dm.FDConnection,
                      QStringLiteral("Select %1 from KivMaster %2 order by LastName, "
                                     "Firstname, ID")
                          .arg(columns, selection.where));
    if (selection.bind)
        selection.bind(members);
    RowReader rows = members.read();
    while (rows.next())
        if (!selection.only || selection.only->count(rows.field(0).asInteger()) > 0)
            visit(rows);
}
} // namespace

Group parseGroup(const QString& text)
{
    if (text == All)
        return Group::everyone();
    if (text == Marked)
        return Group::cardMarked();
    if (text.startsWith(CompanyPrefix)) {
        const QString code = text.mid(CompanyPrefix.size());
        // A blank code is refused; the code is not trimmed, so "company: AB" keeps its blank.
        if (code.trimmed().isEmpty())
            refuse(text);
        return Group::ofCompany(code);
    }
    if (text.startsWith(MembersPrefix))
        return Group::listed(idsOf(text.mid(MembersPrefix.size()), text));
    if (text.startsWith(OwingDuesPrefix)) {
        const qint64 year = positiveNumber(text.mid(OwingDuesPrefix.size()), text);
        // A year beyond four digits is refused: "owing-dues:10000".
        if (year > 9999)
            refuse(text);
        return Group::owingDues(int(year));
    }
    if (text.startsWith(OwingAssessmentPrefix))
        return Group::owingAssessment(positiveNumber(text.mid(OwingAssessmentPrefix.size()), text));
    refuse(text);
}

// For a group parseGroup made, the text reads back to the same group; Everyone falls through to
// "all".
QString groupName(const Group& group)
{
    switch (group.kind) {
    case Kind::Everyone:
        break;
    case Kind::CardMarked:
        return Marked;
    case Kind::Company:
        return CompanyPrefix + group.company;
    case Kind::Listed: {
        QStringList ids;
        for (const qint64 id : group.ids)
            ids << QString::number(id);
        return MembersPrefix + ids.join(u',');
    }
    case Kind::OwingDues:
        return OwingDuesPrefix + QString::number(group.year);
    case Kind::OwingAssessment:
        return OwingAssessmentPrefix + QString::number(group.assessmentId);
    }
    return All;
}

QString describe(const Group& group)
{
    switch (group.kind) {
    case Kind::Everyone:
        break;
    case Kind::CardMarked:
        return QStringLiteral("Card-marked members");
    case Kind::Company:
        return QStringLiteral("Members of company %1").arg(group.company);
    case Kind::Listed:
        // Counts the ids listed, duplicates included, not the members the register holds.
        return QStringLiteral("The %1 member(s) found").arg(group.ids.size());
    case Kind::OwingDues:
        return QStringLiteral("Members owing dues for %1").arg(group.year);
    case Kind::OwingAssessment:
        return QStringLiteral("Members owing a share of assessment %1").arg(group.assessmentId);
    }
    return QStringLiteral("Everyone on the register");
}

// Ids in name order.
std::vector<qint64> membersOf(TDM& dm, const Group& group)
{
    std::vector<qint64> ids;
    forEachMember(dm, group, QStringLiteral("ID"),
                  [&](const RowReader& row) { ids.push_back(row.field(0).asInteger()); });
    return ids;
}

Assessments::MailList mailOf(TDM& dm, const Group& group)
{
    Assessments::MailList list;
    // Each member's ID, last name, first name, company and address, trimmed, goes to
    // Assessments::fileByAddress in name order.
    forEachMember(dm, group, QStringLiteral("ID, LastName, Firstname, Company, EmailAddress"),
                  [&](const RowReader& row) {
                      Assessments::fileByAddress(list,
                                                 {row.field(0).asInteger(), row.text(1).trimmed(),
                                                  row.text(2).trimmed(), row.text(3).trimmed(),
                                                  row.text(4).trimmed()});
                  });
    return list;
}

} // namespace Groups
