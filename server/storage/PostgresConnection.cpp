// One PostgreSQL connection with its prepared statements.
#include "server/storage/PostgresConnection.h"

#include <charconv>
#include <limits>
#include <optional>

#include <libpq-fe.h>

#include "server/storage/SqlParameters.h"

namespace torva::server {

namespace {

// Statements are fixed texts in the handlers; more than this means texts are being built.
constexpr std::size_t kMaxCachedStatements = 256;
// The types sent for a whole-number parameter (bigint) and a binary one (bytea); text and NULL are
// left to the server to infer from where they stand.
constexpr Oid kBigintOid = 20;
constexpr Oid kByteaOid = 17;

// Open installs this in place of libpq's default processor, which prints every server notice to
// stderr.
void IgnoreNotice(void*, const char*) {}

// The parameters as libpq takes them: texts, and bytes sent in binary form (no escaping, any
// byte), that live as long as this object.
class ParamTexts {
public:
    // Two passes, because the pointers must wait until texts_ has stopped growing: a short string
    // keeps its characters inside the string object, so moving it would leave an earlier c_str()
    // dangling.
    explicit ParamTexts(const std::vector<SqlParam>& params) {
        texts_.reserve(params.size());
        for (const SqlParam& param : params) {
            if (const auto* number = std::get_if<long long>(&param)) {
                texts_.push_back(std::to_string(*number));
            } else if (const auto* text = std::get_if<std::string>(&param)) {
                texts_.push_back(*text);
            } else if (const auto* blob = std::get_if<SqlBlob>(&param)) {
                texts_.push_back(blob->bytes);
            } else {
                // A NULL still takes a slot, so that index i means the same parameter in all the
                // arrays; the null pointer in values_ is what tells libpq it is NULL.
                texts_.emplace_back();
            }
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            values_.push_back(
                std::holds_alternative<std::nullptr_t>(params[i]) ? nullptr : texts_[i].c_str());
            // libpq reads the length only for binary parameters and takes texts up to their zero
            // byte. The cast holds because Run lets StorableParams refuse anything longer than an
            // int can count.
            lengths_.push_back(static_cast<int>(texts_[i].size()));
            formats_.push_back(std::holds_alternative<SqlBlob>(params[i]) ? 1 : 0);
        }
    }
    int Count() const { return static_cast<int>(values_.size()); }
    const char* const* Values() const { return values_.data(); }
    const int* Lengths() const { return lengths_.data(); }
    const int* Formats() const { return formats_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

// One type per parameter, in order: a number, a text and a blob give 20, 0, 17, where 0 leaves the
// choice to the server.
std::vector<Oid> ParamTypes(const std::vector<SqlParam>& params) {
    std::vector<Oid> types;
    for (const SqlParam& param : params) {
        types.push_back(std::holds_alternative<long long>(param) ? kBigintOid
                        : std::holds_alternative<SqlBlob>(param) ? kByteaOid
                                                                 : 0);
    }
    return types;
}

// Refuses, before anything is sent, a text with a zero byte, which libpq would cut short there. A
// blob may hold zero bytes because it travels with its length. The error counts from 1 as the SQL
// does: a bad params[0] is reported as $1.
bool StorableParams(const std::vector<SqlParam>& params, std::string& error) {
    constexpr std::size_t kMaxLength = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto* text = std::get_if<std::string>(&params[i]);
        const auto* blob = std::get_if<SqlBlob>(&params[i]);
        if ((text && (text->find('\0') != std::string::npos || text->size() > kMaxLength)) ||
            (blob && blob->bytes.size() > kMaxLength)) {
            error = "parameter $" + std::to_string(i + 1) + " is not storable";
            return false;
        }
    }
    return true;
}

// A bytea column's value: the text form the server sends ("\x" and hex digits) turned back into
// its bytes. None when it does not read.
std::optional<std::string> ByteaValue(const char* text) {
    std::size_t size = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    if (!bytes) return std::nullopt;
    // Built from the size, not as a C string, since the bytes may contain zeros. The buffer is
    // libpq's own allocation, so it is copied and then given back with PQfreemem.
    std::string value(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return value;
}

bool ParamsMatch(std::string_view sql, const std::vector<SqlParam>& params, std::string& error) {
    const int wanted = HighestParameter(sql);
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (wanted >= 0 && static_cast<std::size_t>(wanted) == params.size()) return true;
    error = "the statement takes " + std::to_string(wanted) + " parameters, " +
            std::to_string(params.size()) + " given";
    return false;
}

// A failure that is the storage's own, not the statement's: a connection exception, the server
// shutting down, out of resources (disk, memory, connections), a system or I/O error, corruption.
bool IsStorageState(std::string_view state) {
    // For example 57P01, an administrator's shutdown, matches by its prefix, while 57014, a
    // cancelled query, does not. An empty state matches nothing; Exec asks Broken() as well for
    // failures that carry no SQLSTATE.
    const std::string_view group = state.substr(0, 2);
    return group == "08" || group == "53" || group == "58" || state.rfind("57P", 0) == 0 ||
           state == "XX001" || state == "XX002";
}

// Reads a finished result; takes ownership of it.
SqlResult Read(PGresult* raw, std::string& state) {
    std::unique_ptr<PGresult, decltype(&PQclear)> result(raw, &PQclear);
    SqlResult read;
    // libpq returns a null result when it cannot even make one, for instance out of memory; that
    // counts as a failure, and the unique_ptr skips PQclear for it.
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char* code = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
        state = code ? code : "";
        const char* message = raw ? PQresultErrorMessage(raw) : "";
        // The error must not be empty on failure: Run tells a failed prepare from a full cache by
        // this text alone.
        read.error = message && *message ? message : "the statement failed";
        return read;
    }
    read.ok = true;
    const int rows = PQntuples(raw);
    const int columns = PQnfields(raw);
    read.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        SqlRow& row = read.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Asked first because PQgetvalue returns an empty string for a NULL, which would make
            // the two look alike.
            if (PQgetisnull(raw, r, c)) {
                row.emplace_back();
            } else if (PQftype(raw, c) == kByteaOid) {
                std::optional<std::string> bytes = ByteaValue(PQgetvalue(raw, r, c));
                if (!bytes) {
                    // A fresh result drops the rows read so far, so the caller gets a plain
                    // failure and no partial answer.
                    SqlResult failed;
                    failed.error = "a binary value of the result does not read";
                    return failed;
                }
                row.emplace_back(std::move(*bytes));
            } else {
                row.emplace_back(std::string(PQgetvalue(raw, r, c),
                                             static_cast<std::size_t>(PQgetlength(raw, r, c))));
            }
        }
    }
    // A SELECT reports its row count here too; only changed rows count as affected.
    const std::string_view command = PQcmdStatus(raw);
    if (command.rfind("SELECT", 0) != 0) {
        // "UPDATE 3" gives 3. A command without a count, such as BEGIN, gives an empty text, and
        // from_chars then leaves affected as it was.
        const std::string_view count = PQcmdTuples(raw);
        std::from_chars(count.data(), count.data() + count.size(), read.affected);
    }
    return read;
}

}  // namespace

std::unique_ptr<PostgresConnection> PostgresConnection::Open(const std::string& target,
                                                             std::string& error) {
    std::unique_ptr<PostgresConnection> connection(
        new PostgresConnection(PQconnectdb(target.c_str())));
    // PQconnectdb hands back a handle even when connecting failed. It is already owned here, so
    // returning none still closes it, and the message is copied out before that.
    if (!connection->connection_ || PQstatus(connection->connection_) != CONNECTION_OK) {
        error = connection->connection_ ? PQerrorMessage(connection->connection_) : "out of memory";
        return nullptr;
    }
    PQsetNoticeProcessor(connection->connection_, IgnoreNotice, nullptr);
    return connection;
}

PostgresConnection::~PostgresConnection() {
    PQfinish(connection_);
}

bool PostgresConnection::Broken() const {
    return PQstatus(connection_) != CONNECTION_OK;
}

bool PostgresConnection::Reset() {
    // The names belong to the old session, so they go even if reconnecting fails. Numbering then
    // starts at s0 again, which cannot clash in a new session.
    statements_.clear();
    PQreset(connection_);
    if (!Broken()) return true;
    fault_ = PQerrorMessage(connection_);
    return false;
}

SqlResult PostgresConnection::Exec(std::string_view sql, const std::vector<SqlParam>& params) {
    SqlResult result = Run(sql, params);
    // A conflict or a refused parameter on a live connection is no storage fault. A later success
    // does not clear fault_; it stays until TakeFault collects it.
    if (!result.ok && (Broken() || IsStorageState(state_))) fault_ = result.error;
    return result;
}

SqlResult PostgresConnection::Run(std::string_view sql, const std::vector<SqlParam>& params) {
    // Cleared first because a parameter refused below sets no state, and Conflict() would
    // otherwise answer for an earlier statement.
    state_.clear();
    SqlResult failed;
    if (!StorableParams(params, failed.error) || !ParamsMatch(sql, params, failed.error)) {
        return failed;
    }
    const std::optional<std::string> name = Prepared(sql, params, failed);
    // No name has two meanings, so the error decides: with an error the prepare failed, without
    // one the cache is full and the text runs unprepared below.
    if (!failed.error.empty()) return failed;
    const ParamTexts texts(params);
    if (name) {
        // The final 0 asks for results in text form, which ByteaValue depends on.
        return Read(PQexecPrepared(connection_, name->c_str(), texts.Count(), texts.Values(),
                                   texts.Lengths(), texts.Formats(), 0),
                    state_);
    }
    // A string_view need not end in a zero byte, and libpq expects one.
    const std::string text(sql);
    const std::vector<Oid> types = ParamTypes(params);
    return Read(PQexecParams(connection_, text.c_str(), texts.Count(), types.data(), texts.Values(),
                             texts.Lengths(), texts.Formats(), 0),
                state_);
}

std::optional<std::string> PostgresConnection::Prepared(std::string_view sql,
                                                        const std::vector<SqlParam>& params,
                                                        SqlResult& error) {
    // The lookup goes by text alone, so the parameter types sent when a text was first prepared
    // hold for its later runs too.
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    // Nothing is evicted: once 256 texts are held, those keep running prepared and new ones do
    // not.
    if (statements_.size() >= kMaxCachedStatements) return std::nullopt;
    // The size works as a unique number, s0 to s255, because entries are only added one by one or
    // cleared together by Reset.
    std::string name = "s" + std::to_string(statements_.size());
    const std::string text(sql);
    const std::vector<Oid> types = ParamTypes(params);
    SqlResult prepared = Read(PQprepare(connection_, name.c_str(), text.c_str(),
                                        static_cast<int>(types.size()), types.data()),
                              state_);
    if (!prepared.ok) {
        error = std::move(prepared);
        return std::nullopt;
    }
    // Remembered only after success, so a text that failed is prepared anew next time. PostgreSQL
    // keeps prepared statements through a rollback, so an entry made inside a transaction outlives
    // it.
    statements_.emplace(text, name);
    return name;
}

}  // namespace torva::server
