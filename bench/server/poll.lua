-- wrk script of the table poll load: every connection POSTs the same form body, read from the
-- file named by TORVA_BENCH_POLL_FORM. Kept static (no request or response hook), so wrk builds
-- the request once and the generator costs the same against every server.
local path = os.getenv("TORVA_BENCH_POLL_FORM")
local file = assert(io.open(path, "rb"), "cannot read " .. tostring(path))
wrk.method = "POST"
wrk.path = "/multiv4/multigame/gametable.php"
wrk.body = file:read("a")
file:close()
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"

-- One line for the run script: the rate and the mean reply size (a refusal is a few bytes, a
-- state is kilobytes, so the size shows which one the server sent).
function done(summary, latency, requests)
    local seconds = summary.duration / 1e6
    local errors = summary.errors
    local failed = errors.connect + errors.read + errors.write + errors.timeout + errors.status
    io.write(string.format("RESULT rate=%.1f requests=%d bytes_per_reply=%.0f failed=%d\n",
        summary.requests / seconds, summary.requests, summary.bytes / math.max(summary.requests, 1), failed))
end
