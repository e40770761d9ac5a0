/*
 * Turns a layout and its rows into pages of positioned texts and lines. Preparer compiles the
 * texts of the four kinds of band against one scope and gathers every problem before throwing. It
 * then reads the data cursor once, placing master bands at a running y; makeRoom moves them to the
 * next column or page, and each finished page goes to the sink. Texts are evaluated as they are
 * placed, so they see the page number and row counts of that moment.
 */
#include "Prepare.h"

#include "DataCursor.h"
#include "Expression.h"
#include "ReportError.h"
#include "TextMeasure.h"

namespace report {

namespace {

// Absorbs rounding in summed millimetres, so a band ending exactly at the limit still fits.
constexpr double tolerance = 1e-6;

struct CompiledText
{
    // Points into the layout, which must outlive the preparation.
    const TextElement* element;
    TextTemplate text;
};

struct CompiledBand
{
    const Band* band = nullptr;
    std::vector<CompiledText> texts;
    std::vector<const LineElement*> lines;

    // A kind the layout lacks counts as zero high, so without a footer the limit is the bottom
    // margin.
    double height() const { return band ? band->height : 0; }
};

QStringList prefixed(const QString& prefix, const QStringList& problems)
{
    QStringList result;
    for (const QString& problem : problems)
        result << prefix + QStringLiteral(": ") + problem;
    return result;
}

// x and y are the band's corner on the page; a vertical line at left 5, top 2, length 10 in a band
// at (20, 30) runs from (25, 32) to (25, 42).
QLineF lineAt(const LineElement& line, double x, double y)
{
    const QPointF from(x + line.left, y + line.top);
    const QPointF along =
        line.direction == Direction::Horizontal ? QPointF(line.length, 0) : QPointF(0, line.length);
    return {from, from + along};
}

// Closes the data however the preparation ends.
struct Closing
{
    // Null for a layout without data, and then nothing is closed.
    DataCursor* data;
    ~Closing()
    {
        if (data)
            data->close();
    }
};

class Preparer
{
public:
    // A cursor is ignored when the layout names no data link, so expressions never see it.
    Preparer(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
             const PageSink& sink)
        : m_layout(layout), m_data(layout.dataLink.isEmpty() ? nullptr : data), m_sink(sink)
    {
        m_context.preparedAt = preparedAt;
        m_context.bandRows = &m_bandRows;
        m_context.data = m_data;
    }

    // Returns the number of pages sent to the sink: 0 when a master band has no rows and
    // printIfEmpty is false, otherwise at least 1.
    int run()
    {
        if (!m_layout.dataLink.isEmpty() && !m_data)
            throw ReportError(QStringLiteral("no data for %1").arg(m_layout.dataLink));
        if (m_data)
            m_data->open();
        // Set up after opening, so the data is closed even when compiling or evaluating throws.
        const Closing closing{m_data};
        compile();
        if (m_data)
            m_data->first();
        const bool hasRows = m_data && !m_data->eof();
        if (m_master.band && !hasRows && !m_layout.printIfEmpty)
            return 0;
        startPage();
        if (m_master.band && m_data)
            printRows();
        if (m_summary.band) {
            makeRoom(m_summary.height());
            placeFlowing(m_summary, m_layout.margins.left());
        }
        // Only the last page is finished here; makeRoom finishes the others.
        finishPage();
        return m_context.page;
    }

private:
    // All four kinds are compiled before throwing, so one ReportError lists every problem, each
    // after its element's name.
    void compile()
    {
        const Scope scope{m_layout.dataLink, m_data, bandNames()};
        QStringList problems;
        m_header = compileBand(BandKind::PageHeader, scope, problems);
        m_master = compileBand(BandKind::MasterData, scope, problems);
        m_summary = compileBand(BandKind::ReportSummary, scope, problems);
        m_footer = compileBand(BandKind::PageFooter, scope, problems);
        if (!problems.isEmpty())
            throw ReportError(problems);
    }

    // Includes a second band of a kind, which band() never returns and so is never placed.
    QStringList bandNames() const
    {
        QStringList names;
        for (const Band& band : m_layout.bands)
            names << band.name;
        return names;
    }

    // Lines need no evaluation and are kept as pointers; each text is compiled once and evaluated
    // at every placing.
    CompiledBand compileBand(BandKind kind, const Scope& scope, QStringList& problems) const
    {
        CompiledBand compiled;
        compiled.band = m_layout.band(kind);
        if (!compiled.band)
            return compiled;
        for (const Element& element : compiled.band->elements) {
            if (const auto* line = std::get_if<LineElement>(&element)) {
                compiled.lines.push_back(line);
                continue;
            }
            const auto& text = std::get<TextElement>(element);
            QStringList found;
            compiled.texts.push_back({&text, TextTemplate::compile(text.text, scope, found)});
            problems << prefixed(text.name, found);
        }
        return compiled;
    }

    void printRows()
    {
        // Skipped places go down the columns as rows would, but print nothing and count no row.
        for (int place = 0; place < m_layout.skippedPlaces; ++place) {
            makeRoom(m_master.height());
            m_y += m_master.height();
        }
        const QString& name = m_master.band->name;
        for (; !m_data->eof(); m_data->next()) {
            makeRoom(m_master.height());
            // Counted before placing, so the third row's texts already see 3 under their band's
            // name.
            ++m_bandRows[name];
            placeFlowing(m_master, m_layout.margins.left() + columnLeft());
        }
    }

    double columnLeft() const
    {
        return m_layout.columns ? m_layout.columns->lefts.at(m_column) : 0;
    }
    int columnCount() const { return m_layout.columns ? int(m_layout.columns->lefts.size()) : 1; }

    // The footer is kept above the bottom margin: 279.4 paper, 10 margin and 15 footer give 254.4.
    double limit() const
    {
        return m_layout.paper.height() - m_layout.margins.bottom() - m_footer.height();
    }

    // A band taller than a whole column is placed all the same, so that preparing always ends.
    void makeRoom(double height)
    {
        // With limit 254.4 and m_y 250, a 5 mm band moves on and a 4 mm band stays; a band at the
        // top of an empty column stays even if it overflows.
        if (m_y + height <= limit() + tolerance || m_y <= m_columnTop + tolerance)
            return;
        if (m_column + 1 < columnCount()) {
            ++m_column;
            m_y = m_columnTop;
            return;
        }
        finishPage();
        startPage();
    }

    void startPage()
    {
        m_page = {};
        // Counted before the header is placed, so the header's texts see this page's number.
        ++m_context.page;
        place(m_header, m_layout.margins.left(), m_layout.margins.top());
        m_columnTop = m_layout.margins.top() + m_header.height();
        m_y = m_columnTop;
        m_column = 0;
    }

    void finishPage()
    {
        // The footer sits at the limit whatever the rows left free; startPage clears m_page only
        // afterwards.
        place(m_footer, m_layout.margins.left(), limit());
        m_sink(m_page);
    }

    void placeFlowing(const CompiledBand& band, double x)
    {
        place(band, x, m_y);
        m_y += band.height();
    }

    void place(const CompiledBand& band, double x, double y)
    {
        for (const CompiledText& text : band.texts)
            placeText(m_page, text, x, y);
        for (const LineElement* line : band.lines)
            m_page.lines.push_back({line->name, lineAt(*line, x, y)});
    }

    void placeText(PreparedPage& page, const CompiledText& text, double x, double y)
    {
        const TextElement& e = *text.element;
        QString value;
        try {
            value = text.text.evaluate(m_context);
        } catch (const ReportError& error) {
            throw ReportError(prefixed(e.name, error.problems()));
        }
        // An empty value puts nothing on the page.
        if (value.isEmpty())
            return;
        // The font may come back smaller when the text does not fit its box.
        FittedText fitted = m_measure.fit(value, e.font, e.width, e.height);
        page.texts.push_back({e.name, QRectF(x + e.left, y + e.top, e.width, e.height),
                              std::move(fitted.font), e.align, std::move(value),
                              std::move(fitted.wrapped.lines), fitted.wrapped.lineSpacing,
                              fitted.wrapped.withinBox});
    }

    const Layout& m_layout;
    DataCursor* m_data;
    const PageSink& m_sink;
    EvalContext m_context;
    TextMeasurer m_measure;
    // The context holds this hash's address, so evaluations read the live counts.
    QHash<QString, int> m_bandRows;
    CompiledBand m_header;
    CompiledBand m_master;
    CompiledBand m_summary;
    CompiledBand m_footer;
    PreparedPage m_page;
    int m_column = 0;
    double m_columnTop = 0;
    // Where the next flowing band's top goes, in millimetres from the paper's top.
    double m_y = 0;
};

} // namespace

PreparedReport prepare(const Layout& layout, DataCursor* data, const QDateTime& preparedAt)
{
    PreparedReport report{layout.name, layout.title, preparedAt, layout.paper, {}};
    // Each page is copied from the sink, so the whole report stays in memory.
    preparePages(layout, data, preparedAt,
                 [&report](const PreparedPage& page) { report.pages.push_back(page); });
    return report;
}

int preparePages(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
                 const PageSink& sink)
{
    return Preparer(layout, data, preparedAt, sink).run();
}

} // namespace report
