/*
 * Checks where labels land on each label stock and which members get one. The fixtures fill a test
 * register, run selectLabelMembers into dm.FDBuildLabels, then call prepareLabels on the same dm.
 * The resulting text boxes are compared with the Sheet table's own geometry, and sometimes with
 * words read back from a PDF written by report::writePdf. Other tests cover selection by whom and
 * company, and shrinking or wrapping of long text. The last tests check where the chosen stock is
 * remembered: the user choices file receives it, and the settings file must stay byte for byte
 * unchanged.
 */
#include "LabelPrint.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "Paint.h"
#include "PdfWords.h"
#include "PrintoutCatalogue.h"
#include "TextMeasure.h"
#include "uLib.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using report::PreparedPage;
using report::PreparedReport;
using report::PreparedText;

namespace {
// Each sheet as its maker gives it, in millimetres from the paper's top left corner.
struct Sheet
{
    // Paper size in millimetres. It is compared with prepared.paper exactly and with the PDF page
    // size to within 0.5 mm.
    QSizeF paper;
    // Left edge of each column. The number of entries is the number of columns, which count() and
    // labelAt() depend on.
    QList<double> columnLefts;
    double top = 0;
    // Distance from one row's top to the next row's top. In every entry below it equals the label
    // height, so rows touch with no gap.
    double pitch = 0;
    // Labels per column. labelAt() divides and takes the remainder by it to find column and row.
    int rows = 0;
    QSizeF label;
    QPointF nameAt; // the name line's corner inside its label

    // Labels per sheet, for example 3 columns × 10 rows = 30 for kivaro-30, or 2 × 7 = 14 for
    // a4-14.
    int count() const { return int(columnLefts.size()) * rows; }
    // Labels are counted down the first column, then the next.
    QRectF labelAt(int position) const
    {
        // Position is 1-based and must lie in 1..count(). Example for kivaro-30, position 12: i =
        // 11, column 11 / 10 = 1 gives left 75, row 11 % 10 = 1 gives top 15 + 26 = 41, so the
        // rectangle is (75, 41, 68 × 26).
        const int i = position - 1;
        return {QPointF(columnLefts.at(i / rows), top + pitch * (i % rows)), label};
    }
};

// Precondition: stock is one of the five keys below; a missing key is not handled.
const Sheet& sheetOf(const QString& stock)
{
    // Built once on first call. Each entry gives, in order: paper, columnLefts, top, pitch, rows,
    // label and nameAt.
    static const QHash<QString, Sheet> sheets = {
        {"kivaro-30", {{210, 280}, {10, 75, 145}, 15, 26, 10, {68, 26}, {2, 1}}},
        {"letter-30",
         {{215.9, 279.4}, {4.7625, 74.6125, 144.4625}, 12.7, 25.4, 10, {66.675, 25.4}, {3, 2}}},
        {"a4-21", {{210, 297}, {7.2, 73.2, 139.2}, 15.15, 38.1, 7, {63.5, 38.1}, {3, 2}}},
        {"a4-24", {{210, 297}, {7, 73, 139}, 12.9, 33.9, 8, {64, 33.9}, {3, 2}}},
        {"a4-14", {{210, 297}, {4.65, 106.25}, 15.15, 38.1, 7, {99.1, 38.1}, {3, 2}}},
    };
    return *sheets.find(stock);
}

QString twoDigits(int n)
{
    // Zero-pads to at least two digits: 5 gives "05", 31 gives "31".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// First01 Last01, First02 Last02, ... in name order.
void addMembers(const TestRegister& reg, int count)
{
    // One transaction around all inserts. Every member gets the same address, so only the name
    // tells labels apart.
    reg.exec(QStringLiteral("begin"));
    for (int k = 1; k <= count; ++k)
        reg.addMember(QStringLiteral("Last") + twoDigits(k), QStringLiteral("First") + twoDigits(k),
                      {{QStringLiteral("Address"), QStringLiteral("12 Elm St")},
                       {QStringLiteral("Town"), QStringLiteral("Northport")},
                       {QStringLiteral("State"), QStringLiteral("NY")},
                       {QStringLiteral("Zip"), QStringLiteral("11768")}});
    reg.exec(QStringLiteral("commit"));
}

// firstLabel is the 1-based label position where printing starts on the first sheet. An unknown
// stock name aborts the run through qFatal rather than printing on a default stock.
LabelOptions optionsFor(const QString& stock, int firstLabel = 1)
{
    LabelOptions options;
    options.stock = labelStockNamed(stock);
    if (!options.stock)
        qFatal("no stock %s", qPrintable(stock));
    options.firstLabel = firstLabel;
    return options;
}

PreparedReport labelsOf(TDM& dm, const LabelOptions& options)
{
    // Selection must come first: it fills FDBuildLabels for the same dm that prepareLabels is
    // given. A non-empty return is an error message, and it aborts the test.
    const QString nobody = selectLabelMembers(dm.FDBuildLabels, options);
    if (!nobody.isEmpty())
        qFatal("%s", qPrintable(nobody));
    return prepareLabels(dm, options);
}

// Tolerance is per axis, not a distance: both the x and the y difference must be within it.
bool near(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString describe(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

bool inside(const QRectF& label, const QRectF& box)
{
    // Absorbs rounding from sums such as top + pitch * n, so a box that touches the label edge
    // still counts as inside.
    constexpr double tolerance = 1e-9;
    return box.left() >= label.left() - tolerance && box.top() >= label.top() - tolerance &&
           box.right() <= label.right() + tolerance && box.bottom() <= label.bottom() + tolerance;
}

// Element names of a label's three text lines, in the order they appear in a page's texts
// (defaultStockPrintsAsBefore relies on that order).
const QStringList labelLines = {QStringLiteral("Memo1"), QStringLiteral("address"),
                                QStringLiteral("town")};
} // namespace

class LabelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelsSitOnTheirStock_data();
    void labelsSitOnTheirStock();
    void defaultStockPrintsAsBefore();
    void whomToPrint_data();
    void whomToPrint();
    void longTextStaysInItsLabel_data();
    void longTextStaysInItsLabel();
    void rememberedStock_data();
    void rememberedStock();
    void chosenStockIsRememberedInTheChoicesFile();
    void stockRememberedBesideTheSettingsIsStillOffered();
};

// Each stock is tried from its first label and from its fifth, so a partly used first sheet is
// also covered.
void LabelsTest::labelsSitOnTheirStock_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<int>("start");
    for (const char* stock : {"kivaro-30", "letter-30", "a4-21", "a4-24", "a4-14"})
        for (int start : {1, 5})
            QTest::addRow("%s from %d", stock, start) << QString::fromLatin1(stock) << start;
}

// The first member, the one on the sheet's last label and the one after it on a new sheet, on the
// prepared pages and in the PDF.
void LabelsTest::labelsSitOnTheirStock()
{
    QFETCH(QString, stock);
    QFETCH(int, start);
    const Sheet& sheet = sheetOf(stock);
    OpenRegister open;
    // 31 members is more than any stock holds (30 at most), so every case needs a second sheet.
    addMembers(open.reg, 31);
    const PreparedReport prepared = labelsOf(open.dm, optionsFor(stock, start));
    QCOMPARE(prepared.paper, sheet.paper);
    // Ceiling of labels used over labels per sheet. For kivaro-30 starting at 5: (4 + 31 + 29) /
    // 30 = 2 pages. For a4-14 starting at 1: (0 + 31 + 13) / 14 = 3 pages.
    const int pages = (start - 1 + 31 + sheet.count() - 1) / sheet.count();
    QCOMPARE(int(prepared.pages.size()), pages);
    // Labels left on the first sheet after the skipped ones, for example 30 − 4 = 26 for kivaro-30
    // starting at 5. Because 31 exceeds every sheet's count, the first sheet is filled to its end.
    const int onFirstSheet = sheet.count() - (start - 1);
    QCOMPARE(int(pagetext::named(prepared.pages[0], QStringLiteral("Memo1")).size()), onFirstSheet);

    // The directory and the PDF in it are removed when dir goes out of scope at the end of the
    // test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    report::writePdf(prepared, path);
    const std::vector<pdfwords::Page> pdf = pdfwords::read(path);
    QCOMPARE(int(pdf.size()), pages);
    QVERIFY(near(QPointF(pdf[0].size.width(), pdf[0].size.height()),
                 QPointF(sheet.paper.width(), sheet.paper.height()), 0.5));

    // Three members are checked: the first, the one on the first sheet's last label, and the first
    // one on the second sheet.
    for (int k : {1, onFirstSheet, onFirstSheet + 1}) {
        // Zero-based place counting the skipped labels. For kivaro-30 starting at 5 with k = 27:
        // place = 4 + 26 = 30, which gives page 1 and label position 1.
        const int place = start - 1 + k - 1;
        const size_t page = size_t(place / sheet.count());
        const QRectF label = sheet.labelAt(place % sheet.count() + 1);
        // Index into that page's Memo1 texts. Later pages start counting after the first sheet's
        // members, which is enough because the three k values never reach a third sheet.
        const size_t index = size_t(page == 0 ? k - 1 : k - 1 - onFirstSheet);
        const PreparedText name =
            pagetext::named(prepared.pages[page], QStringLiteral("Memo1")).at(index);
        QCOMPARE(name.text, QStringLiteral("First%1 Last%1").arg(twoDigits(k)));
        const QPointF expected = label.topLeft() + sheet.nameAt;
        QVERIFY2(near(name.box.topLeft(), expected, 1e-9),
                 qPrintable(describe(name.box.topLeft()) + " for " + describe(expected)));
        // Only the name line's corner is pinned exactly; the other two lines only have to lie
        // inside the label.
        for (const QString& line : labelLines)
            QVERIFY2(inside(label, pagetext::named(prepared.pages[page], line).at(index).box),
                     qPrintable(line));

        const QRectF word = pdf[page].find(QStringLiteral("First") + twoDigits(k));
        QVERIFY2(!word.isNull(), qPrintable(QStringLiteral("First") + twoDigits(k)));
        // The PDF word starts report::textGapX and textGapY inside the text box. The 0.75 mm
        // tolerance allows for how glyph bounds are measured.
        const QPointF printedAt =
            expected + QPointF(report::textGapX, report::textGapY); // where the glyphs begin
        QVERIFY2(near(word.topLeft(), printedAt, 0.75),
                 qPrintable(describe(word.topLeft()) + " for " + describe(printedAt)));
    }
}

// The program's own sheet, the default, prints each line where and as it always did.
void LabelsTest::defaultStockPrintsAsBefore()
{
    // Two routes that must agree: the layout printed by name, and labelsOf with default
    // LabelOptions. Both are expected to use the 210 × 280 sheet.
    OpenRegister open;
    addMembers(open.reg, 1);
    const PreparedReport byName = preparePrintout(open.dm, QStringLiteral("frxRptLabels"));
    const PreparedReport byOptions = labelsOf(open.dm, LabelOptions{});
    for (const PreparedReport* prepared : {&byName, &byOptions}) {
        QCOMPARE(prepared->paper, QSizeF(210, 280));
        QCOMPARE(prepared->pages.size(), size_t(1));
        const std::vector<PreparedText>& texts = prepared->pages[0].texts;
        QCOMPARE(texts.size(), size_t(3));
        // The first box (12, 16) is kivaro-30's first label corner (10, 15) plus its nameAt (2,
        // 1). The third line's trailing spaces are part of the printed text.
        const QList<QPair<QString, QRectF>> expected = {
            {QStringLiteral("First01 Last01"), QRectF(12, 16, 60, 5)},
            {QStringLiteral("12 Elm St"), QRectF(12, 20, 61, 5)},
            {QStringLiteral("Northport NY 11768   "), QRectF(12, 25, 63, 5)},
        };
        for (size_t i = 0; i < texts.size(); ++i) {
            QCOMPARE(texts[i].element, labelLines.at(qsizetype(i)));
            QCOMPARE(texts[i].text, expected.at(qsizetype(i)).first);
            QCOMPARE(texts[i].box, expected.at(qsizetype(i)).second);
            QCOMPARE(texts[i].font.points, 10.0);
            QVERIFY(!texts[i].font.bold);
        }
    }
}

void LabelsTest::whomToPrint_data()
{
    QTest::addColumn<int>("whom");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    // Whom values go through int so they fit a test data column, and are turned back into the enum
    // in whomToPrint.
    const int everyone = int(LabelOptions::Whom::Everyone);
    const int marked = int(LabelOptions::Whom::CardMarked);
    const int company = int(LabelOptions::Whom::Company);
    QTest::newRow("everyone") << everyone << ""
                              << ""
                              << QStringList{"Zoe Adams", "Al Baker", "Cy Clark", "John Smith"}
                              << "";
    QTest::newRow("card-marked") << marked << ""
                                 << "" << QStringList{"Al Baker", "John Smith"} << "";
    QTest::newRow("one company") << company << "Hooks"
                                 << "" << QStringList{"Cy Clark", "John Smith"} << "";
    // A company value containing quotes and an always-true comparison must be matched as plain
    // text. It therefore finds no company and returns the error, rather than selecting everyone.
    QTest::newRow("a quote in the code is a character")
        << company << "Hooks' or '1'='1"
        << "" << QStringList{} << "Kivaro Error: NO COMPANY RECORDS FOUND";
    QTest::newRow("company without members")
        << company << "Bay"
        << "" << QStringList{} << "Kivaro Error: NO COMPANY RECORDS FOUND";
    // before is run on the register ahead of selection; here it clears every member's Cards flag.
    QTest::newRow("nobody marked") << marked << ""
                                   << "update KivMaster set Cards = 0" << QStringList{}
                                   << "Kivaro Error: NO CARD-MARKED MEMBERS FOUND";
}

void LabelsTest::whomToPrint()
{
    QFETCH(int, whom);
    QFETCH(QString, company);
    QFETCH(QString, before);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    OpenRegister open;
    // Four members: two with Cards = 1, two in each of two companies. One has Relation "****", yet
    // the everyone row expects all four, so that relation does not keep anyone off labels.
    open.reg.addMember(
        QStringLiteral("Smith"), QStringLiteral("John"),
        {{QStringLiteral("Cards"), 1}, {QStringLiteral("Company"), QStringLiteral("Hooks")}});
    open.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zoe"),
                       {{QStringLiteral("Company"), QStringLiteral("Engine")}});
    open.reg.addMember(QStringLiteral("Baker"), QStringLiteral("Al"),
                       {{QStringLiteral("Cards"), 1},
                        {QStringLiteral("Company"), QStringLiteral("Engine")},
                        {QStringLiteral("Relation"), QStringLiteral("****")}});
    open.reg.addMember(QStringLiteral("Clark"), QStringLiteral("Cy"),
                       {{QStringLiteral("Company"), QStringLiteral("Hooks")}});
    if (!before.isEmpty())
        open.reg.exec(before);
    LabelOptions options;
    options.whom = LabelOptions::Whom(whom);
    options.company = company;
    // The message is compared exactly. When selection fails, nothing is prepared.
    QCOMPARE(selectLabelMembers(open.dm.FDBuildLabels, options), message);
    if (!message.isEmpty())
        return;
    // The expected name lists are in last-name order.
    QCOMPARE(pagetext::textsOf(prepareLabels(open.dm, options), QStringLiteral("Memo1")), names);
}

void LabelsTest::longTextStaysInItsLabel_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("whole");
    // As long as the register takes, the longest in one word.
    const QString longer = QStringLiteral("1234 Volunteer Firemen's Memorial Highway, Apt 12");
    // Fifty capital Ws with no space cannot be wrapped. Only a4-14's 99.1 mm label is expected to
    // hold it whole.
    const QString widest = QStringLiteral("W").repeated(50);
    for (const char* stock : {"kivaro-30", "letter-30", "a4-21", "a4-24", "a4-14"}) {
        QTest::addRow("%s, long", stock) << QString::fromLatin1(stock) << longer << true;
        QTest::addRow("%s, widest", stock)
            << QString::fromLatin1(stock) << widest << (QByteArray(stock) == "a4-14");
    }
}

// Smaller or on more lines, but never over the label's edge; what cannot fit even so is cut off
// at the smallest size inside the label. A text that fits keeps its size.
void LabelsTest::longTextStaysInItsLabel()
{
    QFETCH(QString, stock);
    QFETCH(QString, address);
    QFETCH(bool, whole);
    OpenRegister open;
    open.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                       {{QStringLiteral("Address"), address}});
    // Starting at label 2 keeps the label away from the sheet's origin, so a box placed relative
    // to the sheet corner would be caught.
    const PreparedReport prepared = labelsOf(open.dm, optionsFor(stock, 2));
    const PreparedText text =
        pagetext::named(prepared.pages.at(0), QStringLiteral("address")).at(0);
    QVERIFY(inside(sheetOf(stock).labelAt(2), text.box));
    // The wrapped lines plus the top gap must fit the box height; on failure the lines are shown
    // joined by '|'.
    QVERIFY2(text.lines.size() * text.lineSpacing + report::textGapY <= text.box.height() + 1e-9,
             qPrintable(text.lines.join(QLatin1Char('|'))));
    // Spaces are ignored because wrapping may drop or move them between lines.
    const bool printedWhole =
        text.lines.join(QString()).remove(u' ') == QString(address).remove(u' ');
    if (whole)
        QVERIFY2(printedWhole, qPrintable(text.lines.join(QLatin1Char('|'))));
    // Text that still does not fit is cut off at the smallest size, 6 points.
    if (!printedWhole)
        QCOMPARE(text.font.points, 6.0);
    // Shrinking must have been necessary: at the regular 10 points, wrapText reports that the
    // address would not fit the same box.
    if (text.font.points < 10)
        QVERIFY(!report::wrapText(address, report::regular(10), text.box.width(), text.box.height())
                     .whole);
}

void LabelsTest::rememberedStock_data()
{
    // An invalid QVariant stands for nothing stored. Unknown names, empty text and a non-text
    // value are all expected to fall back to kivaro-30.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("stock");
    QTest::newRow("never chosen") << QVariant() << "kivaro-30";
    QTest::newRow("A4 24-up") << QVariant(QStringLiteral("a4-24")) << "a4-24";
    QTest::newRow("US Letter") << QVariant(QStringLiteral("letter-30")) << "letter-30";
    QTest::newRow("a stock no longer known") << QVariant(QStringLiteral("a4-99")) << "kivaro-30";
    QTest::newRow("an empty text") << QVariant(QString()) << "kivaro-30";
    QTest::newRow("a number") << QVariant(21) << "kivaro-30";
}

void LabelsTest::rememberedStock()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, stock);
    TestRegister reg;
    // Settings are written first. The choice is then stored with SetUserChoice under TDM::KeyPath,
    // unless the row stores nothing.
    reg.writeSettings();
    if (stored.isValid())
        QVERIFY(SetUserChoice(TDM::KeyPath, QStringLiteral("LabelStock"), stored));
    QCOMPARE(rememberedLabelStock().name, stock);
}

namespace {
QByteArray settingsBytes()
{
    // Returns an empty array when the file cannot be opened. Callers compare raw bytes before and
    // after to prove the file was not touched.
    QFile file(TestRegister::settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The next print offers the stock from the user's choices file; the settings are never written.
void LabelsTest::chosenStockIsRememberedInTheChoicesFile()
{
    TestRegister reg;
    reg.writeSettings();
    const QByteArray settings = settingsBytes();
    // Remembering writes LabelStock into the user choices file. That file is read back directly
    // with QSettings in INI format, then through rememberedLabelStock().
    rememberLabelStock(*labelStockNamed(QStringLiteral("a4-14")));
    QCOMPARE(QSettings(userChoicesFile(TDM::KeyPath), QSettings::IniFormat)
                 .value(QStringLiteral("LabelStock"))
                 .toString(),
             QStringLiteral("a4-14"));
    QCOMPARE(rememberedLabelStock().name, QStringLiteral("a4-14"));
    // The settings file must be byte for byte as it was before the stock was remembered.
    QCOMPARE(settingsBytes(), settings);
}

// A stock an earlier Kivaro remembered beside the settings is offered until another is chosen.
void LabelsTest::stockRememberedBesideTheSettingsIsStillOffered()
{
    TestRegister reg;
    reg.writeSettings();
    {
        // Kept in its own scope so that QSettings is destroyed, and its value written out, before
        // the settings file's bytes are taken.
        QSettings earlier(TestRegister::settingsFile(), QSettings::IniFormat);
        earlier.setValue(QStringLiteral("Choices/LabelStock"), QStringLiteral("letter-30"));
    }
    // Snapshot taken after the older entry is written. Remembering a new stock must leave even
    // that entry alone.
    const QByteArray settings = settingsBytes();
    QCOMPARE(rememberedLabelStock().name, QStringLiteral("letter-30"));
    rememberLabelStock(*labelStockNamed(QStringLiteral("a4-21")));
    // The newly chosen stock wins over the entry still present in the settings file.
    QCOMPARE(rememberedLabelStock().name, QStringLiteral("a4-21"));
    QCOMPARE(settingsBytes(), settings);
}

// Generates main() for the test class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(LabelsTest)
#include "tst_labels.moc"
