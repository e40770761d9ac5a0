/*
 * Keeps the letters' texts. A built-in table gives each kind its stored name, its title, the
 * placeholders it knows and its default body, and a LetterTemplates row found by the kind's stored
 * name overrides that body. letterOf indexes the table by the kind's value, so the table must list
 * the letters in the order of Kind. saveBody checks a text against the kind's placeholders before
 * writing it. Each write (insert, update or removal) goes with its history entries in one
 * transaction, and fill replaces placeholders with the same pattern the check uses.
 */
#include "LetterTemplates.h"

#include "ClaimValues.h"
#include "History.h"
#include "Statement.h"
#include "uDataModule.h"

#include <QRegularExpression>

namespace Letters {

namespace {
// The table name the history entries carry.
const QString TemplatesTable = QStringLiteral("LetterTemplates");
// The most characters a saved text may hold, as Dues::characterCount counts them.
constexpr int BodyWidth = 8000;

// A letter's row is found by its stored name (kindName); storedOf reads only the first row
// returned.
const QString TemplateNamed =
    QStringLiteral("Select TemplateID, Name, Body from LetterTemplates where Name = :Param1");
const QString InsertTemplate = QStringLiteral(
    "Insert into LetterTemplates (Name, Body) values (:Param1, :Param2) returning TemplateID");
const QString UpdateTemplate =
    QStringLiteral("Update LetterTemplates set Body = :Param2 where TemplateID = :Param1");
const QString DeleteTemplate =
    QStringLiteral("Delete from LetterTemplates where TemplateID = :Param1");

// A placeholder: a name in braces.
const QRegularExpression& placeholder()
{
    // A name starts with an ASCII letter and goes on with letters and digits, so "{ }" and "{1st}"
    // stay text. In "{{Name}}" only the inner "{Name}" matches and the outer braces stay text. The
    // pattern is built once, on first use.
    static const QRegularExpression named(QStringLiteral("\\{([A-Za-z][A-Za-z0-9]*)\\}"));
    return named;
}

// One built-in letter; its kind must equal its position in letters().
struct Letter
{
    Kind kind;
    const char* name;
    const char* text;
    QStringList own; // the placeholders it knows besides the common ones
    const char* body;
    bool fromClaim = true; // knows the claim letters' common placeholders, else the assessments'
};

const QStringList Common{QStringLiteral("ClaimNumber"),
                         QStringLiteral("MemberName"),
                         QStringLiteral("MemberFirst"),
                         QStringLiteral("MemberLast"),
                         QStringLiteral("Company"),
                         QStringLiteral("DateOfDeath"),
                         QStringLiteral("Cause"),
                         QStringLiteral("BeneficiaryName"),
                         QStringLiteral("BeneficiaryAddress"),
                         QStringLiteral("AssociationName"),
                         QStringLiteral("AssociationAddress"),
                         QStringLiteral("Today")};

// The assessment family's list: it lacks Cause and the beneficiary's names, and adds the
// recipient's address, the deceased's name, the share, its due date and the count called.
const QStringList AssessmentCommon{QStringLiteral("MemberName"),
                                   QStringLiteral("MemberFirst"),
                                   QStringLiteral("MemberLast"),
                                   QStringLiteral("MemberAddress"),
                                   QStringLiteral("DeceasedName"),
                                   QStringLiteral("Company"),
                                   QStringLiteral("DateOfDeath"),
                                   QStringLiteral("ClaimNumber"),
                                   QStringLiteral("Share"),
                                   QStringLiteral("DueDate"),
                                   QStringLiteral("CalledCount"),
                                   QStringLiteral("AssociationName"),
                                   QStringLiteral("AssociationAddress"),
                                   QStringLiteral("Today")};

// In the order of Kind, as letterOf requires: a letter out of place would hand another kind its
// name, placeholders and text. In "${Amount}" the dollar sign is text before the placeholder.
const std::vector<Letter>& letters()
{
    static const std::vector<Letter> all{
        {Kind::Condolence,
         "condolence",
         "Condolence letter",
         {QStringLiteral("DocumentsOutstanding"), QStringLiteral("Deadline")},
         "Dear {BeneficiaryName},\n"
         "\n"
         "On behalf of the members of {AssociationName}, please accept our deepest sympathy on "
         "the death of {MemberName} on {DateOfDeath}. We remember {MemberFirst}'s service with "
         "gratitude.\n"
         "\n"
         "We have opened claim {ClaimNumber} for the death benefit. To complete it, we still need "
         "the following:\n"
         "\n"
         "{DocumentsOutstanding}\n"
         "\n"
         "Please send them to us by {Deadline}. If you have any questions, do not hesitate to "
         "write to us.\n"
         "\n"
         "With sincere sympathy,\n"
         "\n"
         "{AssociationName}"},
        {Kind::Award,
         "award",
         "Award letter",
         {QStringLiteral("Amount"), QStringLiteral("AmountInWords"), QStringLiteral("DecidedOn"),
          QStringLiteral("MeetingDate"), QStringLiteral("MinuteRef")},
         "Dear {BeneficiaryName},\n"
         "\n"
         "We write about claim {ClaimNumber}, for the death benefit of {MemberName}, who died on "
         "{DateOfDeath}.\n"
         "\n"
         "On {DecidedOn} the board of {AssociationName} approved the claim. The benefit awarded "
         "is ${Amount} ({AmountInWords} dollars).\n"
         "\n"
         "So that we can pay the benefit, please sign the receipt below and return it to us.\n"
         "\n"
         "Yours sincerely,\n"
         "\n"
         "{AssociationName}"},
        {Kind::Denial,
         "denial",
         "Denial letter",
         {QStringLiteral("Reason"), QStringLiteral("DecidedOn"), QStringLiteral("MeetingDate"),
          QStringLiteral("MinuteRef")},
         "Dear {BeneficiaryName},\n"
         "\n"
         "We write about claim {ClaimNumber}, for the death benefit of {MemberName}, who died on "
         "{DateOfDeath}.\n"
         "\n"
         "We regret to tell you that on {DecidedOn} the board of {AssociationName} could not "
         "approve the claim, for this reason:\n"
         "\n"
         "{Reason}\n"
         "\n"
         "If you have information the board did not have, please write to us and the board will "
         "consider the claim again.\n"
         "\n"
         "Yours sincerely,\n"
         "\n"
         "{AssociationName}"},
        {Kind::Voucher,
         "voucher",
         "Payment voucher",
         {QStringLiteral("Amount"), QStringLiteral("AmountInWords"), QStringLiteral("PayeeName"),
          QStringLiteral("CheckNumber"), QStringLiteral("VoucherNumber")},
         "Pay to {PayeeName} the sum of {AmountInWords} dollars (${Amount}), the death benefit "
         "of {MemberName}, who died on {DateOfDeath}, under claim {ClaimNumber}.\n"
         "\n"
         "Voucher {VoucherNumber}, check {CheckNumber}."},
        {Kind::Notice,
         "notice",
         "Death notice",
         {QStringLiteral("YearsOfMembership")},
         "{AssociationName} announces with deep regret the death of {MemberName}, of "
         "{Company}, on {DateOfDeath}.\n"
         "\n"
         "Years of membership: {YearsOfMembership}.\n"
         "\n"
         "We extend our sympathy to the family."},
        {Kind::AssessmentCall,
         "assessment-call",
         "Assessment call",
         {},
         "Dear {MemberFirst},\n"
         "\n"
         "We regret to tell you of the death of {DeceasedName}, of {Company}, on {DateOfDeath}.\n"
         "\n"
         "The death benefit of claim {ClaimNumber} is raised from the members, each of whom "
         "owes a share of ${Share}. Please pay your share by {DueDate}.\n"
         "\n"
         "Members called for this benefit: {CalledCount}.\n"
         "\n"
         "Yours sincerely,\n"
         "\n"
         "{AssociationName}",
         false},
        {Kind::AssessmentReminder,
         "assessment-reminder",
         "Assessment reminder",
         {QStringLiteral("ReminderDate"), QStringLiteral("StandingDays")},
         "Dear {MemberFirst},\n"
         "\n"
         "Our records show that your share of ${Share} for the death benefit of {DeceasedName} "
         "(claim {ClaimNumber}), due by {DueDate}, is still unpaid.\n"
         "\n"
         "Please pay it now. A member whose share is still unpaid {StandingDays} days after "
         "{ReminderDate} may lose good standing. If you have paid it in the meantime, please "
         "disregard this reminder.\n"
         "\n"
         "Yours sincerely,\n"
         "\n"
         "{AssociationName}",
         false},
    };
    return all;
}

// The letters are listed in the order of the kinds.
const Letter& letterOf(Kind kind)
{
    // at() throws std::out_of_range for a value past the seven letters rather than reading beyond
    // them.
    return letters().at(std::size_t(kind));
}

// The register's row of the letter, if its text was changed.
std::optional<std::pair<qint64, QString>> storedOf(TDM& dm, Kind kind)
{
    // No row: the default text is in force. A row: its TemplateID and Body.
    Statement query(dm.FDConnection, TemplateNamed);
    query.bindText(QStringLiteral("Param1"), kindName(kind));
    query.open();
    if (query.eof())
        return std::nullopt;
    return std::make_pair(query.field(QStringLiteral("TemplateID")).asInteger(),
                          query.field(QStringLiteral("Body")).asString());
}

// Only Name and Body are compared for history; Name is kindName on both sides of a change, so it
// never yields a change entry.
QVariantMap rowOf(Kind kind, const QString& body)
{
    return {{QStringLiteral("Name"), kindName(kind)}, {QStringLiteral("Body"), body}};
}
} // namespace

QString kindName(Kind kind)
{
    return QString::fromUtf8(letterOf(kind).name);
}

QString kindText(Kind kind)
{
    return QString::fromUtf8(letterOf(kind).text);
}

const std::vector<Kind>& allKinds()
{
    // Built once, in the table's order, so it lists the kinds in the order of Kind.
    static const std::vector<Kind> all = [] {
        std::vector<Kind> kinds;
        for (const Letter& letter : letters())
            kinds.push_back(letter.kind);
        return kinds;
    }();
    return all;
}

Kind parseKind(const QString& text)
{
    QStringList names;
    for (const Letter& letter : letters()) {
        // Blanks around the text are dropped and case is ignored: " Award " and "AWARD" both give
        // Kind::Award.
        if (text.trimmed().compare(QString::fromUtf8(letter.name), Qt::CaseInsensitive) == 0)
            return letter.kind;
        names << QString::fromUtf8(letter.name);
    }
    // Reached only when nothing matched, so by then names holds all seven, in table order.
    throw Claims::ClaimError(QStringLiteral("The letter %1 is not one of %2")
                                 .arg(Dues::quoted(text), names.join(QStringLiteral(", "))));
}

bool isClaimLetter(Kind kind)
{
    return letterOf(kind).fromClaim;
}

QStringList placeholdersOf(Kind kind)
{
    // The family's common list comes first, then the letter's own: the award letter knows 12 + 5 =
    // 17 names, the assessment call 14 + 0 = 14.
    return (isClaimLetter(kind) ? Common : AssessmentCommon) + letterOf(kind).own;
}

QStringList unknownPlaceholders(Kind kind, const QString& body)
{
    // Names compare with case, so "{membername}" is unknown. Each unknown name is listed once,
    // where it first appears: "{X} {Y} {X}" gives X, Y.
    const QStringList known = placeholdersOf(kind);
    QStringList unknown;
    for (QRegularExpressionMatchIterator it = placeholder().globalMatch(body); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!known.contains(name) && !unknown.contains(name))
            unknown << name;
    }
    return unknown;
}

// Copies the text between matches and puts each match's value in its place, whether or not the
// kind knows the name; from marks where the last match ended. Example: "Dear {A}, {B}!" with A =
// "Ann" gives "Dear Ann, !".
QString fill(const QString& body, const QHash<QString, QString>& values)
{
    QString filled;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = placeholder().globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        filled += body.mid(from, match.capturedStart() - from) + values.value(match.captured(1));
        from = match.capturedEnd();
    }
    // The tail after the last match; a text without placeholders comes back whole.
    return filled + body.mid(from);
}

QString defaultBody(Kind kind)
{
    return QString::fromUtf8(letterOf(kind).body);
}

QString bodyOf(TDM& dm, Kind kind)
{
    const auto stored = storedOf(dm, kind);
    // A stored row wins even when its text equals the default.
    return stored ? stored->second : defaultBody(kind);
}

void saveBody(TDM& dm, Kind kind, const QString& body)
{
    // Three refusals, in this order and before any write: an unknown name (only the first is
    // named), a text that is blank once trimmed, and one over BodyWidth.
    const QStringList unknown = unknownPlaceholders(kind, body);
    if (!unknown.isEmpty())
        throw Claims::ClaimError(QStringLiteral("The letter text names {%1}, which the %2 does "
                                                "not know; nothing was saved")
                                     .arg(unknown.first(), kindText(kind)));
    if (body.trimmed().isEmpty())
        throw Claims::ClaimError(QStringLiteral("The text of the %1 cannot be empty; nothing was "
                                                "saved")
                                     .arg(kindText(kind)));
    if (Dues::characterCount(body) > BodyWidth)
        throw Claims::ClaimError(QStringLiteral("The text of the %1 is longer than %2 characters; "
                                                "nothing was saved")
                                     .arg(kindText(kind))
                                     .arg(BodyWidth));
    // The row is read again inside the transaction, so the choice between insert and update, and
    // the history's before-text, use the row as it stands at the write.
    dm.inTransaction([&] {
        const auto stored = storedOf(dm, kind);
        // No row yet: insert, then record Name and Body as two Add entries against an empty state.
        if (!stored) {
            Statement insert(dm.FDConnection, InsertTemplate);
            insert.bindText(QStringLiteral("Param1"), kindName(kind));
            insert.bindText(QStringLiteral("Param2"), body);
            insert.execute();
            History::append(dm, History::differences(TemplatesTable, insert.lastInsertId(),
                                                     History::Action::Add, {}, rowOf(kind, body)));
            return;
        }
        // The entries are worked out before the update; only Body can differ, so an unchanged text
        // writes neither the row nor any history.
        std::vector<History::Entry> changes =
            History::differences(TemplatesTable, stored->first, History::Action::Change,
                                 rowOf(kind, stored->second), rowOf(kind, body));
        if (changes.empty())
            return;
        Statement update(dm.FDConnection, UpdateTemplate);
        update.bindInteger(QStringLiteral("Param1"), stored->first);
        update.bindText(QStringLiteral("Param2"), body);
        update.execute();
        History::append(dm, std::move(changes));
    });
}

void restoreDefault(TDM& dm, Kind kind)
{
    // Without a row the default is already in force and nothing is written; otherwise the row
    // goes, with Remove entries for its Name and Body and no archive id.
    dm.inTransaction([&] {
        const auto stored = storedOf(dm, kind);
        if (!stored)
            return;
        Statement remove(dm.FDConnection, DeleteTemplate);
        remove.bindInteger(QStringLiteral("Param1"), stored->first);
        remove.execute();
        History::recordRemoval(dm, TemplatesTable, stored->first, rowOf(kind, stored->second));
    });
}

} // namespace Letters
