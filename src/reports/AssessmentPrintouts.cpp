/*
 * Builds the assessment call and reminder letters, and the mailing labels, for the members an
 * assessment covers. factsOf reads the assessment, claim and rules once into NoticeFacts, and
 * requireSomebodyAddressed refuses up front when no letter could be written. noticeLayout and
 * rowsPerPage then fix the page geometry, and NoticeRows yields the rows member by member through
 * a PulledCursor that the report engine pulls, padding each letter to whole pages. Once the
 * addressed members run out, a second reader lists those without an address, and their names end
 * the printout. The public entry points differ only in what printoutrun does with the layout and
 * cursor: prepare, write a PDF, or show.
 */
#include "AssessmentPrintouts.h"

#include "AssessmentAddressees.h"
#include "Assessments.h"
#include "ClaimLayouts.h"
#include "ClaimRules.h"
#include "Claims.h"
#include "Clock.h"
#include "PrintoutRun.h"
#include "ReportError.h"
#include "Statement.h"
#include "TextMeasure.h"
#include "TextRowsCursor.h"
#include "uDataModule.h"

#include <cmath>
#include <deque>

using Assessments::Addressee;
using Assessments::AddresseeReader;
using Assessments::Reach;
using Letters::Kind;
using printoutrun::Use;

namespace {
const QString noticesName = QStringLiteral("AssessmentNotices");
const QString labelsName = QStringLiteral("AssessmentLabels");

// The fields of the claim letters' layout, which the notices print on.
const QStringList noticeFields{"head",      "headAddress", "returnLine", "address",   "info",
                               "heading",   "subject",     "label",      "value",     "line",
                               "continued", "receipt",     "payee",      "approver1", "approver2"};

// Looks up the position of a field name in noticeFields, which sets the column order of every row
// that NoticeRows yields.
int fieldIndex(const char* name)
{
    return textrows::indexOf(noticeFields, QLatin1String(name));
}

bool owingOnly(AssessmentGroup group)
{
    return group == AssessmentGroup::Owing;
}

// The other letter kinds fall through the switch to the refusal, which names the two kinds an
// assessment has.
AssessmentGroup groupOf(Kind kind)
{
    switch (kind) {
    case Kind::AssessmentCall:
        return AssessmentGroup::Called;
    case Kind::AssessmentReminder:
        return AssessmentGroup::Owing;
    case Kind::Condolence:
    case Kind::Award:
    case Kind::Denial:
    case Kind::Voucher:
    case Kind::Notice:
        break;
    }
    throw report::ReportError(QStringLiteral("The %1 is not an assessment's letter; an "
                                             "assessment has the %2 and the %3")
                                  .arg(Letters::kindText(kind).toLower(),
                                       Letters::kindText(Kind::AssessmentCall).toLower(),
                                       Letters::kindText(Kind::AssessmentReminder).toLower()));
}

// What the register refuses or cannot read, as the report engine reports it.
template <typename Read> auto reported(const Read& read) -> decltype(read())
{
    // The result is default-constructed before the call and assigned inside the guarded lambda, so
    // the read's type must allow both.
    decltype(read()) result{};
    printoutrun::guarded([&] { result = read(); });
    return result;
}

QString nobodyIn(qint64 assessmentId, AssessmentGroup group)
{
    return group == AssessmentGroup::Owing
               ? QStringLiteral("Nobody still owes assessment %1").arg(assessmentId)
               : QStringLiteral("Assessment %1 called nobody still on the register")
                     .arg(assessmentId);
}

// Refused when the group has nobody with an address to write to.
void requireSomebodyAddressed(TDM& dm, qint64 assessmentId, AssessmentGroup group)
{
    printoutrun::guarded([&] {
        // A second reader without the Addressed reach tells an empty group apart from one whose
        // members all lack an address, so the refusal names the right cause.
        if (AddresseeReader(dm, assessmentId, owingOnly(group), Reach::Addressed).next())
            return;
        if (!AddresseeReader(dm, assessmentId, owingOnly(group)).next())
            throw report::ReportError(nobodyIn(assessmentId, group));
        throw report::ReportError(
            QStringLiteral("%1: none of them has an address on record")
                .arg(group == AssessmentGroup::Owing
                         ? QStringLiteral("The members owing assessment %1").arg(assessmentId)
                         : QStringLiteral("The members assessment %1 called").arg(assessmentId)));
    });
}

QStringList addressLines(const Addressee& member)
{
    QStringList lines;
    // The street address comes first, then the town line; blank lines are dropped and the kept
    // lines are trimmed.
    for (const QString& line :
         {member.address, addressTownLine(member.town, member.state, member.zip)})
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

QString fullName(const QString& first, const QString& last)
{
    // Blank parts leave no stray space: a first name of " Ann " with an empty last name gives
    // "Ann".
    return QStringList{first.trimmed(), last.trimmed()}.join(QLatin1Char(' ')).trimmed();
}

// The deceased's company as on the day of death.
QString companyOf(const Claims::Claim& claim)
{
    // The key is matched without regard to case and the first match wins; with no such key the
    // result is the empty text.
    for (auto it = claim.member.cbegin(); it != claim.member.cend(); ++it)
        if (it.key().compare(QLatin1String("Company"), Qt::CaseInsensitive) == 0)
            return it.value().toString().trimmed();
    return {};
}

// What every notice of the assessment is written from, read once.
struct NoticeFacts
{
    Assessments::Assessment assessment;
    Kind kind;
    Paper paper;
    // The letter body for the kind, filled per member by Letters::fill with these values plus the
    // member's own.
    QString body;
    QHash<QString, QString> values; // the placeholders that are the same in every letter
    QString subject;
};

NoticeFacts factsOf(TDM& dm, qint64 assessmentId, Kind kind, Paper paper)
{
    // Every read runs through reported, so a refusal from the register surfaces the way the report
    // engine reports it.
    return reported([&] {
        const Assessments::Assessment assessment = Assessments::assessmentById(dm, assessmentId);
        const Claims::Claim claim = Claims::claimById(dm, assessment.claimId);
        const Claims::Rules rules = Claims::rulesOf(dm);
        const QString today = letterDate(Clock::now().date());
        const QString share = Claims::amountText(assessment.share);
        const QString due = letterDate(assessment.dueOn);
        // ReminderDate falls back to today when the assessment has no valid reminder date, and the
        // subject line differs between the reminder and the call.
        NoticeFacts facts{
            assessment,
            kind,
            paper,
            Letters::bodyOf(dm, kind),
            {{QStringLiteral("DeceasedName"), claim.memberName()},
             {QStringLiteral("Company"), companyOf(claim)},
             {QStringLiteral("DateOfDeath"), letterDate(claim.dateOfDeath)},
             {QStringLiteral("ClaimNumber"), claim.number},
             {QStringLiteral("Share"), share},
             {QStringLiteral("DueDate"), due},
             {QStringLiteral("CalledCount"), QString::number(assessment.calledCount)},
             {QStringLiteral("AssociationName"), rules.associationName.trimmed()},
             {QStringLiteral("AssociationAddress"), rules.associationAddress.trimmed()},
             {QStringLiteral("Today"), today},
             {QStringLiteral("ReminderDate"),
              assessment.reminderOn.isValid() ? letterDate(assessment.reminderOn) : today},
             {QStringLiteral("StandingDays"), QString::number(rules.standingDays)}},
            kind == Kind::AssessmentReminder
                ? QStringLiteral("Reminder: your share of $%1 for claim %2, due %3")
                      .arg(share, claim.number, due)
                : QStringLiteral("Assessment for the death benefit of %1, claim %2")
                      .arg(claim.memberName(), claim.number)};
        return facts;
    });
}

// The claim letters' layout, each page after a letter's first headed by that letter's own page
// number rather than the printout's.
report::Layout noticeLayout(const NoticeFacts& facts)
{
    report::Layout layout = layouts::ClaimLetter(
        noticesName,
        QStringLiteral("%1 %2").arg(Letters::kindText(facts.kind), facts.assessment.claimNumber),
        facts.paper, layouts::LetterEnd::None);
    // Every text in the page header is replaced by a link to the row's "continued" field, so the
    // header prints what fillPages wrote there and stays empty on a letter's first page.
    for (report::Band& band : layout.bands)
        if (band.kind == report::BandKind::PageHeader)
            for (report::Element& element : band.elements)
                if (auto* text = std::get_if<report::TextElement>(&element))
                    text->text = QStringLiteral(R"([%1."continued"])").arg(layouts::claimLink);
    return layout;
}

// How many of the letter's rows a page holds below its header.
int rowsPerPage(const report::Layout& layout)
{
    const report::Band* header = layout.band(report::BandKind::PageHeader);
    // Example: a room of 540 with a line height of 12 holds 45 rows, and the small addition keeps
    // a quotient such as 44.9999999 from flooring to 44.
    const double room = layout.paper.height() - layout.margins.top() - layout.margins.bottom() -
                        (header ? header->height : 0);
    return int(std::floor(room / layouts::letterLineHeight + 1e-6));
}

// The letters a member at a time, each filling whole pages so that the next begins on a page of
// its own; after them, on a page of its own, the members left out for want of an address.
class NoticeRows
{
public:
    NoticeRows(TDM& dm, const NoticeFacts& facts, int rowsPerPage)
        : m_dm(dm), m_facts(facts), m_rowsPerPage(rowsPerPage)
    {
    }

    // Opens a fresh reader over the addressed members and returns an all-blank row to stand before
    // the first row.
    QStringList restart()
    {
        m_pending.clear();
        m_noting = false;
        m_reader.emplace(m_dm, m_facts.assessment.id, owingOnly(groupOf(m_facts.kind)),
                         Reach::Addressed);
        return QStringList(noticeFields.size(), QString());
    }
    void stop()
    {
        // Drops the reader and any rows not yet pulled.
        m_reader.reset();
        m_pending.clear();
    }
    std::optional<QStringList> next()
    {
        // A read adds no rows only at the switch to the left-out list, so the loop reads on until
        // rows arrive or both readers are done.
        while (m_pending.empty())
            if (!readMember())
                return std::nullopt;
        QStringList row = std::move(m_pending.front());
        m_pending.pop_front();
        return row;
    }

private:
    bool readMember()
    {
        const std::optional<Addressee> member = m_reader->next();
        // When the second reader runs dry, the printout ends.
        if (!member && m_noting)
            return false;
        // When the addressed reader runs dry, reading switches to the members without an address;
        // returning true with no rows makes next read again.
        if (!member) {
            m_noting = true;
            m_reader.emplace(m_dm, m_facts.assessment.id, owingOnly(groupOf(m_facts.kind)),
                             Reach::WithoutAddress);
            return true;
        }
        if (m_noting)
            noteLeftOut(*member);
        else
            letterTo(*member);
        return true;
    }

    QStringList blank() const { return QStringList(noticeFields.size(), QString()); }

    void add(const char* field, const QString& text)
    {
        QStringList row = blank();
        row[fieldIndex(field)] = text;
        m_pending.push_back(std::move(row));
    }

    // The height limit is set far past any letter, so the wrap returns every line of the body.
    QStringList wrapped(const QString& text)
    {
        constexpr double unlimited = 1e6;
        return m_measure
            .wrap(text, layouts::letterFont(), layouts::letterTextWidth(m_facts.paper), unlimited)
            .lines;
    }

    QStringList firstRow(const QString& name, const QStringList& address) const
    {
        // The association address is split into lines, and blank ones are dropped before it heads
        // the letter.
        const QString association = m_facts.values["AssociationName"];
        QStringList associationLines;
        for (const QString& line : m_facts.values["AssociationAddress"].split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                associationLines << line.trimmed();
        QStringList row = blank();
        row[fieldIndex("head")] = association;
        row[fieldIndex("headAddress")] = associationLines.join(QLatin1Char('\n'));
        row[fieldIndex("address")] = (QStringList{name} + address).join(QLatin1Char('\n'));
        row[fieldIndex("info")] = QStringLiteral("Date: %1\nClaim: %2")
                                      .arg(m_facts.values["Today"], m_facts.values["ClaimNumber"]);
        // Only the A4 layout gets a return line: the association and its address lines joined with
        // commas.
        if (m_facts.paper == Paper::A4)
            row[fieldIndex("returnLine")] =
                (QStringList{association} + associationLines).join(QStringLiteral(", "));
        return row;
    }

    void letterTo(const Addressee& member)
    {
        const QString name = fullName(member.firstName, member.lastName);
        const QStringList address = addressLines(member);
        QHash<QString, QString> values = m_facts.values;
        values.insert(QStringLiteral("MemberName"), name);
        values.insert(QStringLiteral("MemberFirst"), member.firstName);
        values.insert(QStringLiteral("MemberLast"), member.lastName);
        values.insert(QStringLiteral("MemberAddress"), address.join(QLatin1Char('\n')));

        // first marks where this letter begins in the queue; the padding and the page numbers
        // count from it.
        const qsizetype first = qsizetype(m_pending.size());
        m_pending.push_back(firstRow(name, address));
        const layouts::LetterSheet sheet = layouts::letterSheet(m_facts.paper);
        // Blank rows push the subject down to the row where the sheet's body starts, as
        // letterRowsBefore counts it for this paper.
        while (qsizetype(m_pending.size()) - first <
               layouts::letterRowsBefore(m_facts.paper, sheet.bodyTop))
            m_pending.push_back(blank());
        add("subject", m_facts.subject);
        m_pending.push_back(blank());
        // The filled body is wrapped to the letter's text width, and each line takes a row of its
        // own after the subject and one blank row.
        for (const QString& line : wrapped(Letters::fill(m_facts.body, values)))
            add("line", line);
        fillPages(first,
                  QStringLiteral("%1, claim %2, to %3, page ")
                      .arg(Letters::kindText(m_facts.kind), m_facts.values["ClaimNumber"], name));
    }

    // Blank rows to the end of the letter's last page; the rows of its later pages name it.
    void fillPages(qsizetype first, const QString& continued)
    {
        // Example: with 40 rows a page, a letter of 95 rows gets 25 blank rows to reach 120. Its
        // rows 40 to 79 are marked page 2 and rows 80 to 119 page 3, while the first page's rows
        // keep an empty continued field.
        while ((qsizetype(m_pending.size()) - first) % m_rowsPerPage != 0)
            m_pending.push_back(blank());
        for (qsizetype i = first + m_rowsPerPage; i < qsizetype(m_pending.size()); ++i)
            m_pending[size_t(i)][fieldIndex("continued")] =
                continued + QString::number((i - first) / m_rowsPerPage + 1);
    }

    void noteLeftOut(const Addressee& member)
    {
        // The heading and two blank rows come once, before the first member left out.
        if (!m_noted) {
            add("heading", QStringLiteral("Not written: no address on record"));
            m_pending.push_back(blank());
            m_pending.push_back(blank());
            m_noted = true;
        }
        add("line", QStringLiteral("%1 (member %2)")
                        .arg(printoutrun::nameOf(member.lastName, member.firstName))
                        .arg(member.memberId));
    }

    TDM& m_dm;
    // Held by reference, so the facts must outlive the rows, as they do on withNotices's stack.
    const NoticeFacts& m_facts;
    int m_rowsPerPage;
    report::TextMeasurer m_measure;
    // Optional so that readMember can replace it with the second reader and stop can drop it.
    std::optional<AddresseeReader> m_reader;
    std::deque<QStringList> m_pending; // the rows of the member read last, not yet printed
    bool m_noting = false;             // past the letters, naming those left out
    // Records whether the left-out heading has been written.
    bool m_noted = false;
};

void withNotices(TDM& dm, qint64 assessmentId, Kind kind, Paper paper, const Use& use)
{
    // groupOf runs first, so a kind that is no assessment letter is refused before anything is
    // read.
    const AssessmentGroup group = groupOf(kind);
    const NoticeFacts facts = factsOf(dm, assessmentId, kind, paper);
    // The refusal comes before the layout is built and before use is called, so an empty group
    // reaches no pages.
    requireSomebodyAddressed(dm, assessmentId, group);
    const report::Layout layout = noticeLayout(facts);
    NoticeRows rows(dm, facts, rowsPerPage(layout));
    // The cursor's three callbacks refer to rows, which lives only until use returns, so every row
    // must be pulled within that call.
    textrows::PulledCursor cursor(noticeFields,
                                  {[&rows] { return rows.restart(); },
                                   [&rows] { return rows.next(); }, [&rows] { rows.stop(); }},
                                  printoutrun::guarded);
    use(layout, &cursor);
}

// The group's members with an address, selected for the labels; refused when there is none.
void selectLabelled(TDM& dm, Statement& members, qint64 assessmentId, AssessmentGroup group)
{
    // The refusal is checked before the selection, with the same messages the letters give.
    requireSomebodyAddressed(dm, assessmentId, group);
    printoutrun::guarded([&] {
        Assessments::selectAddressees(dm, members, assessmentId, owingOnly(group),
                                      Reach::Addressed);
    });
}
} // namespace

QStringList skippedForAddress(TDM& dm, qint64 assessmentId, Kind kind)
{
    const AssessmentGroup group = groupOf(kind);
    return reported([&] {
        QStringList names;
        // Each member is formatted the same way as in the letters' closing note.
        AddresseeReader members(dm, assessmentId, owingOnly(group), Reach::WithoutAddress);
        while (const std::optional<Addressee> member = members.next())
            names << QStringLiteral("%1 (member %2)")
                         .arg(printoutrun::nameOf(member->lastName, member->firstName))
                         .arg(member->memberId);
        return names;
    });
}

report::PreparedReport prepareAssessmentNotices(TDM& dm, qint64 assessmentId, Kind kind,
                                                Paper paper)
{
    return printoutrun::prepared(
        [&](const Use& use) { withNotices(dm, assessmentId, kind, paper, use); });
}

int writeAssessmentNoticesPdf(TDM& dm, qint64 assessmentId, Kind kind, Paper paper,
                              const QString& path)
{
    return printoutrun::written(
        path, [&](const Use& use) { withNotices(dm, assessmentId, kind, paper, use); });
}

void showAssessmentNotices(TDM& dm, qint64 assessmentId, Kind kind, Paper paper)
{
    printoutrun::show(noticesName,
                      [&](const Use& use) { withNotices(dm, assessmentId, kind, paper, use); });
}

void showAssessmentLabels(TDM& dm, qint64 assessmentId, AssessmentGroup group,
                          const LabelOptions& options)
{
    // The labels' own show takes over, so the Use that printoutrun passes is ignored; the
    // selection and its refusal run inside printoutrun::show.
    printoutrun::show(labelsName, [&](const Use&) {
        Statement members(dm.FDConnection);
        selectLabelled(dm, members, assessmentId, group);
        showLabels(members, options);
    });
}

report::PreparedReport prepareAssessmentLabels(TDM& dm, qint64 assessmentId, AssessmentGroup group,
                                               const LabelOptions& options)
{
    // The selection and any refusal happen here, before the labels code prepares the pages from
    // the selected statement.
    Statement members(dm.FDConnection);
    selectLabelled(dm, members, assessmentId, group);
    return prepareLabels(members, options);
}

int writeAssessmentLabelsPdf(TDM& dm, qint64 assessmentId, AssessmentGroup group,
                             const LabelOptions& options, const QString& path)
{
    Statement members(dm.FDConnection);
    selectLabelled(dm, members, assessmentId, group);
    return writeLabelsPdf(members, options, path);
}
