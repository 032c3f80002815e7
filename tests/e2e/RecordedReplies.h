// Every reply one world's online client receives, kept with its request's path and the sender's
// net index, through the reply tap of the world's HTTP client; the tap goes with this object.
// Bodies hold tokens: they are kept for the checks and never printed.
#pragma once

#include <string>
#include <vector>

namespace torva {
class HttpClient;
}

namespace torva::test {

struct RecordedReply {
    std::string path;      // "/multiv4/multigame/gametable.php", no host, no query
    std::string netindex;  // the sender: the form's "netindex" or its step's login record, or ""
    bool completed = false;
    std::string body;
};

class RecordedReplies {
public:
    explicit RecordedReplies(HttpClient& http);
    ~RecordedReplies();
    RecordedReplies(const RecordedReplies&) = delete;
    RecordedReplies& operator=(const RecordedReplies&) = delete;

    const std::vector<RecordedReply>& replies() const { return replies_; }
    // Forgets what came so far (a new game begins).
    void Clear() { replies_.clear(); }
    // How many requests to a path ending in `name` ("gameturn.php") were answered or failed.
    int CountOf(const std::string& name) const;

    // The path of an address: from the first '/' after the host up to the query.
    static std::string PathOf(const std::string& url);
    // A field of an application/x-www-form-urlencoded body, decoded; "" when absent.
    static std::string FormValue(const std::string& body, const std::string& name);

private:
    HttpClient& http_;
    std::vector<RecordedReply> replies_;
};

}  // namespace torva::test
