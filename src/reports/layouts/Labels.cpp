#include "Layouts.h"

using namespace report;

// Thirty labels to a sheet: ten down each of three columns.
Layout layouts::frxRptLabels()
{
    return Layout{
        .name = QStringLiteral("frxRptLabels"),
        .paper = {210, 280},
        .margins = {5, 15, 5, 0},
        .columns = Columns{68, {5, 70, 140}},
        .printIfEmpty = false,
        .dataLink = QStringLiteral("frxDBDataset1"),
        .bands =
            {
                {BandKind::MasterData,
                 "MasterData1",
                 26,
                 {
                     TextElement{
                         "Memo1",
                         2,
                         1,
                         60,
                         5,
                         {},
                         Align::Left,
                         R"([Trim(<frxDBDataset1."Firstname">)] [Trim(<frxDBDataset1."LastName">)])"},
                     TextElement{"address",
                                 2,
                                 5,
                                 61,
                                 5,
                                 {},
                                 Align::Left,
                                 R"([Trim(<frxDBDataset1."Address">)])"},
                     TextElement{
                         "town",
                         2,
                         10,
                         63,
                         5,
                         {},
                         Align::Left,
                         R"([Trim(<frxDBDataset1."Town">)] [Trim(<frxDBDataset1."State">)] [Trim(<frxDBDataset1."Zip">)]   )"},
                 }},
            },
    };
}
