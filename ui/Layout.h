// Laying items out in rows of a fixed number of columns: which row and column an item takes, how
// many items a row holds and how many rows there are. The results table uses it with one column.
#pragma once

namespace torva::Layout {

// How many columns a partly filled last row counts: all of them, or only its own items (so that
// they can be centred).
enum class LastRow { AllColumns, OwnItems };

class Grid {
public:
    void SetData(int maxcolumns, int maxitems, LastRow lastrow);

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
