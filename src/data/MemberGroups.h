#pragma once

#include "AssessmentMail.h"
#include "DatabaseError.h"

#include <QString>
#include <vector>

class TDM;

// The groups of members a list, a letter or a label run can go to, each read from the register
// in name order (last name, first name, then member number).
namespace Groups {

// A group that cannot be read from the text given.
class GroupError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

enum class Kind
{
    Everyone,       // every row of the register, non-members ("****") too
    CardMarked,     // Cards ticked
    Company,        // one Company code
    Listed,         // the members given, as a find shows them
    OwingDues,      // owing (or part-paid) for one year, by the ledger's own test
    OwingAssessment // a share of one assessment unpaid
};

struct Group
{
    Kind kind = Kind::Everyone;
    QString company;         // Company
    std::vector<qint64> ids; // Listed
    int year = 0;            // OwingDues
    qint64 assessmentId = 0; // OwingAssessment

    static Group everyone() { return {}; }
    static Group cardMarked() { return {Kind::CardMarked, {}, {}, 0, 0}; }
    static Group ofCompany(const QString& code) { return {Kind::Company, code, {}, 0, 0}; }
    static Group listed(std::vector<qint64> ids)
    {
        return {Kind::Listed, {}, std::move(ids), 0, 0};
    }
    static Group owingDues(int year) { return {Kind::OwingDues, {}, {}, year, 0}; }
    static Group owingAssessment(qint64 id) { return {Kind::OwingAssessment, {}, {}, 0, id}; }
};

// The group a command line names: "all", "marked", "company:CODE", "members:ID,ID,...",
// "owing-dues:YEAR" or "owing-assessment:ID". Throws GroupError naming the text and these forms.
Group parseGroup(const QString& text);
// The text parseGroup reads back into the same group.
QString groupName(const Group& group);
// The group in words, for a title: "Members of company Engine".
QString describe(const Group& group);

// The members' ids in name order. A company no member has, a year without dues or listed ids
// not on the register give no one (or fewer); an assessment that does not exist is refused
// (Assessments::AssessmentError). Throws DatabaseError.
std::vector<qint64> membersOf(TDM& dm, const Group& group);
// The group's e-mail addresses, the members without a usable one apart, in name order. Refused
// as membersOf refuses.
Assessments::MailList mailOf(TDM& dm, const Group& group);

} // namespace Groups
