-- wrk script of the step load. Every game takes one step at a time at its current index, so a game
-- is never in two requests at once: each thread holds a queue of its own games; a request takes the
-- first game of the queue and sends its next step; the reply of an accepted step (a DataConnect
-- naming the game and its next index) puts the game back at the end with that index. A refusal
-- ("1003") names no game: that game is dropped, and a spare takes its place.
--   wrk ... -s step.lua -- STEPS_FILE FIRST_GAME GAMES_PER_THREAD [static]
-- STEPS_FILE has one line a game: "ID NEXT_INDEX FORM" with @STEP@ where the index goes; thread n
-- takes the GAMES_PER_THREAD lines from FIRST_GAME + n * GAMES_PER_THREAD (0-based), so runs one
-- after another use games of their own, whose indexes the file still tells. With
-- "static" (a static server answering every POST with the same stored reply) every 200 reply
-- counts as accepted and puts the oldest game in flight back, its index unchanged.
local path = "/multiv4/multigame/gameturn.php"
local hole = "@STEP@"
local threads = {}
local count = 0

function setup(thread)
    thread:set("number", count)
    count = count + 1
    table.insert(threads, thread)
end

local games = {}      -- id -> {id, step, before, after}
local queue = {}      -- games ready for their next step, first = queue[head]
local head, tail = 1, 0
local flight = {}     -- games in flight, oldest first (used by the static mode)
local fhead, ftail = 1, 0
local static = false
local anygame = nil
local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}

local function push(game)
    tail = tail + 1
    queue[tail] = game
end

local function pop()
    if head > tail then return nil end
    local game = queue[head]
    queue[head] = nil
    head = head + 1
    return game
end

function init(args)
    local file = assert(io.open(args[1], "rb"), "cannot read " .. tostring(args[1]))
    local per = tonumber(args[3])
    static = args[4] == "static"
    local first = tonumber(args[2]) + number * per
    local line_number = 0
    for line in file:lines() do
        if line_number >= first and line_number < first + per then
            local id, step, form = line:match("^(%d+) (%d+) (.*)$")
            local at = form:find(hole, 1, true)
            local game = {id = id, step = tonumber(step), before = form:sub(1, at - 1),
                          after = form:sub(at + #hole)}
            games[id] = game
            anygame = anygame or game
            push(game)
        end
        line_number = line_number + 1
    end
    file:close()
    accepted, refused, other = 0, 0, 0
end

function request()
    local game = pop()
    if game == nil then
        -- Every game was lost to refusals: resend the oldest in flight (it will be refused).
        game = flight[fhead] or anygame
    end
    ftail = ftail + 1
    flight[ftail] = game
    return wrk.format("POST", path, headers, game.before .. game.step .. game.after)
end

local function landed(game)
    -- The game is out of flight: drop it from the in-flight list (it is short: one per connection).
    for i = fhead, ftail do
        if flight[i] == game then
            flight[i] = flight[fhead]
            flight[fhead] = nil
            fhead = fhead + 1
            return
        end
    end
end

function response(status, headers, body)
    if static then
        if status == 200 then
            accepted = accepted + 1
            local game = flight[fhead]
            flight[fhead] = nil
            fhead = fhead + 1
            push(game)
        else
            other = other + 1
        end
        return
    end
    local id, index = body:match('"dataconnect":"(%d+)","index":(%d+)')
    local game = id and games[id]
    if game then
        accepted = accepted + 1
        landed(game)
        game.step = tonumber(index)
        push(game)
    elseif body == "1003" then
        refused = refused + 1
    else
        other = other + 1
    end
end

function done(summary, latency, requests)
    local totals = {accepted = 0, refused = 0, other = 0}
    for _, thread in ipairs(threads) do
        for key in pairs(totals) do totals[key] = totals[key] + thread:get(key) end
    end
    local seconds = summary.duration / 1e6
    io.write(string.format("RESULT rate=%.1f requests=%d accepted=%d refused=%d other=%d\n",
        totals.accepted / seconds, summary.requests, totals.accepted, totals.refused, totals.other))
end
