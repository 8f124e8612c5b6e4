#pragma once

class QTableView;

// What a screen reader walks in a data table: only the columns it shows. Hidden columns
// stay in the model (a row read back through the grid handle keeps their cells), but
// the table reports neither them nor their titles: it counts, names and finds cells by
// shown column, each cell read with its shown column's title.
//
// Call before the view gets an accessible name (naming it makes its interface).
void readShownColumnsOnly(QTableView* view);
