// The printouts' rows: the first-name member list and the mailing labels written to PDF, beside
// a floor that reads the same rows with a plain query and draws the same texts and lines on the
// same pages with QPdfWriter alone.

#include "Bench.h"

#include "PrintoutCatalogue.h"
#include "RegisterOpening.h"
#include "uDataModule.h"
#include "uLib.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

QString scratchPdf(const BenchRegister& reg, const QString& name)
{
    return QDir(reg.scratch).filePath(name + QStringLiteral(".pdf"));
}

// The program's own print of a printout by name, as kivaro-admin report writes it.
double kivaroPdf(const QString& printout, const QString& path)
{
    TDM dm;
    openRegisterAtStartUp(dm, GetRegistryValue);
    QElapsedTimer clock;
    clock.start();
    writePrintoutPdf(dm, printout, path);
    return elapsedMs(clock);
}

QFont fontOf(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Pages drawn straight on a PDF writer, positions in millimetres from the paper's corner.
class FloorPdf
{
public:
    FloorPdf(const QString& path, QSizeF paper) : m_writer(path)
    {
        m_writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Millimeter),
                                           QPageLayout::Portrait, QMarginsF()));
        m_painter.begin(&m_writer);
        m_dots = m_writer.logicalDpiX() / 25.4;
        m_painter.setPen(QPen(Qt::black, dots(25.4 / 96), Qt::SolidLine, Qt::FlatCap));
    }

    void newPage()
    {
        m_writer.newPage();
        ++m_pages;
    }
    int pages() const { return m_pages; }

    void text(double left, double top, double width, const QFont& font, Qt::Alignment align,
              const QString& text)
    {
        if (text.isEmpty())
            return;
        m_painter.setFont(font);
        m_painter.drawText(QRectF(dots(left), dots(top), dots(width), dots(6)),
                           int(align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
    void hline(double left, double top, double length)
    {
        m_painter.drawLine(QLineF(dots(left), dots(top), dots(left + length), dots(top)));
    }

private:
    double dots(double mm) const { return mm * m_dots; }

    QPdfWriter m_writer;
    QPainter m_painter;
    double m_dots = 1;
    int m_pages = 1;
};

QSqlQuery floorQuery(const BenchRegister& reg, const QString& sql)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(reg.database);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(reg.database));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        qFatal("floor query failed");
    return query;
}

// A stored date as the printouts show it: MM/DD/YYYY.
QString shownDate(const QVariant& stored)
{
    const QString s = stored.toString();
    return s.size() < 10
               ? QString()
               : s.mid(5, 2) + QLatin1Char('/') + s.mid(8, 2) + QLatin1Char('/') + s.left(4);
}

QString trimmed(const QSqlQuery& query, int column)
{
    return query.value(column).toString().trimmed();
}

// The first-name list: twelve members to a letter page under a title, four lines and a rule
// each, the date and time at the foot, the total after the last.
double floorFirstNameList(const BenchRegister& reg)
{
    const QFont title = fontOf(16, true);
    const QFont line = fontOf(10, true);
    const QFont foot = fontOf(10, false);
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query =
        floorQuery(reg, QStringLiteral("Select * from KivMaster where relation <> '****' or "
                                       "relation is null order by firstname, lastname"));
    const QSqlRecord record = query.record();
    const auto col = [&record](const char* name) { return record.indexOf(QLatin1String(name)); };
    const int cards = col("Cards"), first = col("FirstName"), last = col("LastName"),
              address = col("Address"), town = col("Town"), state = col("State"), zip = col("Zip"),
              company = col("Company"), status = col("Status"), dob = col("DOB"),
              joined = col("Joined"), joinKiv = col("JoinKiv"), phone = col("Phone"),
              relation = col("Relation"), kivLast = col("KivLast"), kivFirst = col("KivFirst"),
              kivAddress = col("KivAddress"), kivTown = col("KivTown"), kivState = col("KivState"),
              kivZip = col("KivZip");
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy"));
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("h:mm:ss AP"));
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-first-name")), {215.9, 279.4});
    const auto header = [&] {
        pdf.text(13, 12, 180, title, Qt::AlignHCenter,
                 QStringLiteral("All Members by first name Report"));
        pdf.hline(14, 21, 184);
    };
    const auto footer = [&] {
        pdf.text(14, 263.4, 49, foot, Qt::AlignLeft, now);
        pdf.text(180, 263.4, 21, foot, Qt::AlignRight, time);
    };
    header();
    int rows = 0;
    double y = 23;
    while (query.next()) {
        if (rows > 0 && rows % 12 == 0) {
            footer();
            pdf.newPage();
            header();
            y = 23;
        }
        ++rows;
        pdf.text(12, y + 1, 47, line, Qt::AlignLeft,
                 (query.value(cards).toBool() ? QStringLiteral("**") : QString()) +
                     QLatin1Char(' ') + trimmed(query, first) + QLatin1Char(' ') +
                     trimmed(query, last));
        pdf.text(61, y + 1, 85, line, Qt::AlignLeft,
                 QStringLiteral("%1 %2, %3 %4,")
                     .arg(trimmed(query, address), trimmed(query, town), trimmed(query, state),
                          trimmed(query, zip)));
        pdf.text(12, y + 6, 109, line, Qt::AlignLeft,
                 QStringLiteral("%1 %2  %3 %4 %5  %6")
                     .arg(trimmed(query, company), trimmed(query, status),
                          shownDate(query.value(dob)), shownDate(query.value(joined)),
                          shownDate(query.value(joinKiv)), trimmed(query, phone)));
        pdf.text(12, y + 11, 137, line, Qt::AlignLeft,
                 QStringLiteral("(%1) %2,  %3 %4 %5, %6 %7")
                     .arg(trimmed(query, relation), trimmed(query, kivLast),
                          trimmed(query, kivFirst), trimmed(query, kivAddress),
                          trimmed(query, kivTown), trimmed(query, kivState),
                          trimmed(query, kivZip)));
        pdf.hline(12, y + 17, 185);
        y += 19;
    }
    pdf.text(85, y, 42, line, Qt::AlignLeft, QStringLiteral("Total Records: %1").arg(rows));
    footer();
    return elapsedMs(clock);
}

// The labels: thirty to a page, ten down each of three columns, three lines each.
double floorLabels(const BenchRegister& reg)
{
    const QFont font = fontOf(10, false);
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query =
        floorQuery(reg, QStringLiteral("Select * from KivMaster order by lastname, firstname"));
    const QSqlRecord record = query.record();
    const auto col = [&record](const char* name) { return record.indexOf(QLatin1String(name)); };
    const int first = col("FirstName"), last = col("LastName"), address = col("Address"),
              town = col("Town"), state = col("State"), zip = col("Zip");
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-labels")), {210, 280});
    const double lefts[] = {10, 75, 145};
    int place = 0;
    while (query.next()) {
        if (place == 30) {
            pdf.newPage();
            place = 0;
        }
        const double x = lefts[place / 10];
        const double y = 15 + (place % 10) * 26;
        ++place;
        pdf.text(x + 2, y + 1, 60, font, Qt::AlignLeft,
                 trimmed(query, first) + QLatin1Char(' ') + trimmed(query, last));
        pdf.text(x + 2, y + 5, 61, font, Qt::AlignLeft, trimmed(query, address));
        pdf.text(x + 2, y + 10, 63, font, Qt::AlignLeft,
                 QStringLiteral("%1 %2 %3")
                     .arg(trimmed(query, town), trimmed(query, state), trimmed(query, zip)));
    }
    return elapsedMs(clock);
}

BenchSide kivaroSide(const char* printout)
{
    return {[printout](const BenchRegister& reg) {
                return kivaroPdf(QLatin1String(printout), scratchPdf(reg, QLatin1String(printout)));
            },
            {}};
}
} // namespace

std::vector<BenchRow> reportRows()
{
    return {
        {QStringLiteral("pdf-firstname"),
         QStringLiteral("first-name list to PDF"),
         kivaroSide("frxReportData"),
         {floorFirstNameList, {}}},
        {QStringLiteral("pdf-labels"),
         QStringLiteral("labels to PDF"),
         kivaroSide("frxRptLabels"),
         {floorLabels, {}}},
    };
}
