/*
 * Shows a member's history in a grid fed by HistoryModel, opened modally by showMemberHistory.
 * ofMember gathers the entries of the member's own record and of her documents into one list,
 * newest first.
 */
#include "uHistory.h"

#include "Dialogs.h"
#include "HistoryModel.h"
#include "ScreenFit.h"
#include "uDataModule.h"
#include "ui_uHistory.h"

#include <algorithm>
#include <iterator>
#include <QHeaderView>

TfrmHistory::TfrmHistory(const QString& subject, std::vector<History::Entry> entries,
                         QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmHistory), m_model(new HistoryModel(this))
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ui->sLabelSubject->setText(subject);
    m_model->load(std::move(entries));
    QTableView& grid = *ui->HistoryGrid;
    grid.setModel(m_model);
    // Fixed widths and one line per entry: thousands of entries open without measuring each.
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height with 6 pixels to spare.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The last column, After, takes what is left, so it gets no width below.
    grid.horizontalHeader()->setStretchLastSection(true);
    const std::pair<int, int> widths[] = {{HistoryModel::When, 150},
                                          {HistoryModel::Who, 90},
                                          {HistoryModel::What, 70},
                                          {HistoryModel::Box, 150},
                                          {HistoryModel::Before, 200}};
    for (const auto& [column, width] : widths)
        grid.setColumnWidth(column, width);
    grid.setWordWrap(false);
    grid.setTextElideMode(Qt::ElideRight);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
}

TfrmHistory::~TfrmHistory()
{
    // The model is a child of the window and is deleted with it; only ui is deleted here.
    delete ui;
}

std::vector<History::Entry> TfrmHistory::ofMember(TDM& dm, qint64 memberId)
{
    const std::vector<History::Entry> own =
        History::ofRecord(dm, QStringLiteral("KivMaster"), memberId);
    const std::vector<History::Entry> documents =
        History::ofRecord(dm, QStringLiteral("Documents"), memberId);
    std::vector<History::Entry> all;
    all.reserve(own.size() + documents.size());
    // std::merge keeps the newest-first order only when each list already comes newest first. At
    // equal times it puts the member's own entry before the document's.
    std::merge(own.begin(), own.end(), documents.begin(), documents.end(), std::back_inserter(all),
               [](const History::Entry& a, const History::Entry& b) { return a.at > b.at; });
    return all;
}

void showMemberHistory(QWidget* parent, qint64 memberId, const QString& subject)
{
    // exec blocks until the window closes; the window lives on the stack and is gone when this
    // returns.
    TfrmHistory window(subject, TfrmHistory::ofMember(*DM, memberId), parent);
    window.exec();
}
