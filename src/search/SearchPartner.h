#pragma once
// Engines of another table that join a search of their kind (the engines described by
// files joining the built-in rows of the web, software, forum, MP3 or newsgroup search):
// their status rows follow the built-in ones, and they share the run, its result limit and
// deadline, the list and the end. One search, one panel, one status line.
#include <string>
#include <utility>
#include <vector>

namespace qm {

class EngineStatusModel;
class ResultListModel;
class SearchRun;
class SiteMerger;

// What the search a partner joins lends it for one search.
struct JoinContext {
    SearchRun *run = nullptr;
    ResultListModel *list = nullptr;
    EngineStatusModel *status = nullptr;
    SiteMerger *merger = nullptr;     // one row per site (web lists), when the search merges
    std::string languageCode = "en";  // of the chosen language, for definitions' [LANG]
    // The list's columns by their English names when it is not the web list: the joining
    // engines fill them by name.
    std::vector<std::string> columns;
};

class SearchPartner {
public:
    virtual ~SearchPartner() = default;
    // Appends a row per engine: its name and whether it takes part.
    virtual void JoinTaking(std::vector<std::pair<std::string, bool>> &taking) = 0;
    // Makes the engines of search `id`, their status rows from `firstRow`; false when a
    // request object cannot be made (nothing is left behind).
    virtual bool JoinMake(unsigned id, int firstRow, const JoinContext &context) = 0;
    // Starts their first pages.
    virtual void JoinStart(unsigned id) = 0;
    virtual bool JoinIdle() const = 0;
    // The search ends: reports are recorded and the engines go.
    virtual void JoinEnd() = 0;
};

}  // namespace qm
