// Counting a statement's parameters, outside quotes and comments.
#include <gtest/gtest.h>

#include "server/storage/SqlParameters.h"

namespace torva::server {
namespace {

// Runs sample statements through HighestParameter and compares the highest number found, not how
// many markers there are: $3 with $1 gives 3.
TEST(SqlParametersTest, FindsTheHighestParameterOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        int highest;
    };
    // A marker inside a name, as in a$2, does not count, an unclosed quote hides what follows it,
    // and the oversized $99999999 gives -1 instead of a number.
    const Case cases[] = {
        {"SELECT 1", 0},
        {"SELECT * FROM t WHERE a = $1 AND b = $2", 2},
        {"UPDATE t SET a = $3, b = $1", 3},
        {"SELECT $1, $1", 1},
        {"SELECT '$5' || $1", 1},
        {"SELECT 'it''s $4' , $2", 2},
        {"SELECT E'\\'$7' , $1", 1},
        {"SELECT \"col$3\" FROM t WHERE x = $1", 1},
        {"SELECT a$2 FROM t", 0},
        {"SELECT $1 -- and $9\n, $2", 2},
        {"SELECT /* $9 */ $1", 1},
        {"SELECT $$ $8 $$, $tag$ $9 $tag$, $1", 1},
        {"SELECT $12", 12},
        {"SELECT $99999999", -1},
        {"SELECT '$1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HighestParameter(c.sql), c.highest) << c.sql;
}

}  // namespace
}  // namespace torva::server
