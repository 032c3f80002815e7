// Laying items out in rows of a fixed number of columns: which row and column an item takes, how
// many items a row holds and how many rows there are. The results table uses it with one column.
#pragma once

namespace torva::Layout {

class Grid {
public:
    // `alignlastitems`: a partly filled last row counts only its own items, so it can be centred.
    void SetData(int maxcolumns, int maxitems, bool alignlastitems);

    int getrowbyindexitem(int index) const;
    int countcolumnsinrow(int index) const;
    int getcolumnbyindexitem(int index) const;
    int countrows() const;

    int countcolumns = 0;
    int countitems = 0;
    bool isalignlastitems = false;

private:
    // A grid without columns (or without items) has no rows; every item then lies in row 0.
    bool Empty() const { return countcolumns <= 0 || countitems <= 0; }
};

}  // namespace torva::Layout
