// The row grid.
#include "ui/Layout.h"

namespace torva::Layout {

// Stores a grid's column and item counts and derives rows from them by integer division, treating
// a grid without columns as having no rows.
void Grid::SetData(int maxcolumns, int maxitems, LastRow lastrow) {
    countcolumns = maxcolumns;
    countitems = maxitems;
    isalignlastitems = lastrow == LastRow::OwnItems;
}

int Grid::getrowbyindexitem(int index) const {
    if (countcolumns <= 0 || index < 0) return 0;
    return index / countcolumns;
}

int Grid::countcolumnsinrow(int index) const {
    if (countcolumns <= 0) return 0;
    if (!isalignlastitems || Empty()) return countcolumns;
    const int row = getrowbyindexitem(index);
    // With 7 items in 3 columns, 7 % 3 = 1, so the last row holds 1. A remainder of 0 means the
    // last row is full.
    const int leftover = countitems % countcolumns;
    if (row == countrows() - 1 && leftover != 0) return leftover;
    return countcolumns;
}

int Grid::getcolumnbyindexitem(int index) const {
    const int columns = countcolumnsinrow(index);
    if (columns == 0) return index;
    return index % columns;
}

int Grid::countrows() const {
    if (Empty()) return 0;
    // Widened so that adding the columns cannot overflow. The sum rounds up: (7 + 3 - 1) / 3 = 3
    // rows.
    const long long items = countitems;
    return static_cast<int>((items + countcolumns - 1) / countcolumns);
}

}  // namespace torva::Layout
