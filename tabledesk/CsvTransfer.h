#pragma once

#include "TableCatalogue.h"

#include <QString>

namespace desk::tabledesk {

// What a load did: the rows written, or why the table stayed as it was.
struct CsvLoad
{
    bool loaded = false;
    int rowsRead = 0;
    int rowsWritten = 0;
    int rowsReplaced = 0;
    QString message; // the refusal: file, line and field named
};

// The agency's tables to and from CSV files (CsvFile.h), each field written as the tables
// program shows it (decimal comma, dd/MM/yyyy, SI/NO), a header line of the field names.
namespace CsvTransfer {

// Writes every row of the table, in its primary order, to file; returns the rows written.
// The file is written whole or not at all; throws StoreError when it cannot be written.
int exportTable(const CatalogueTable &table, const QString &file);

// Loads the rows of file into the table in one transaction, with the checks of the tables
// program: a row that does not hold stops the load and the table stays as it was. A table that
// holds rows is left alone unless replace, which empties it first; a code the posted
// registrations use may not go. The load is recorded in the record of the changes.
CsvLoad loadTable(const CatalogueTable &table, const QString &file, bool replace);

} // namespace CsvTransfer

} // namespace desk::tabledesk
