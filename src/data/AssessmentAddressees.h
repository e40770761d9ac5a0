#pragma once

#include <memory>
#include <optional>
#include <QString>

class Statement;
class TDM;

// The members an assessment's notices, labels and e-mails go to, with what is on file to reach
// them.
namespace Assessments {

struct Addressee
{
    qint64 memberId = 0;
    QString lastName, firstName, company;
    QString address, town, state, zip; // trimmed
    QString email;                     // trimmed
};

// Which of them: a member has an address when any of its address, town, state or zip is on file.
enum class Reach
{
    Any,
    Addressed,
    WithoutAddress
};

// The members called (owingOnly: those still owing) who are still on the register, in name order
// (last, first, then member), read one at a time and kept nowhere.
class AddresseeReader
{
public:
    // Throws AssessmentError for an assessment that does not exist, DatabaseError.
    AddresseeReader(TDM& dm, qint64 assessmentId, bool owingOnly, Reach reach = Reach::Any);
    AddresseeReader(AddresseeReader&&) noexcept;
    AddresseeReader& operator=(AddresseeReader&&) noexcept;
    ~AddresseeReader();

    // The next member; none after the last. Throws DatabaseError.
    std::optional<Addressee> next();

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

// Sets the statement to select the same members' whole KivMaster rows in the same order, for the
// mailing labels. Throws AssessmentError for an assessment that does not exist, DatabaseError.
void selectAddressees(TDM& dm, Statement& members, qint64 assessmentId, bool owingOnly,
                      Reach reach);

} // namespace Assessments
