// Reading the complaints table.
#include "server/storage/ComplaintRows.h"

#include "server/storage/Database.h"

namespace torva::server {

// Reads all complaints in one query and copies each result row into a ComplaintRow. The left joins
// keep a complaint whose player has no row any more, and the id settles the order of complaints
// created at the same time.
std::vector<ComplaintRow> ComplaintRows::All(DbSession& db) {
    const SqlResult found = db.Exec(
        "SELECT c.created, c.game_id, c.from_netindex, pf.name, c.to_netindex, pt.name FROM "
        "complaints c "
        "LEFT JOIN players pf ON pf.netindex = c.from_netindex "
        "LEFT JOIN players pt ON pt.netindex = c.to_netindex "
        "ORDER BY c.created DESC, c.id DESC");
    std::vector<ComplaintRow> complaints;
    for (std::size_t row = 0; row < found.rows.size(); ++row) {
        ComplaintRow& complaint = complaints.emplace_back();
        // A number that is NULL or does not read becomes 0, while a missing name stays none.
        complaint.created = found.Int(row, 0).value_or(0);
        complaint.gameId = found.Int(row, 1).value_or(0);
        complaint.fromNetindex = found.Int(row, 2).value_or(0);
        complaint.fromName = found.Text(row, 3);
        complaint.toNetindex = found.Int(row, 4).value_or(0);
        complaint.toName = found.Text(row, 5);
    }
    return complaints;
}

}  // namespace torva::server
