/*
 * Searches the call list and the log for the typed text and joins the two answers into one that
 * holds each call once. Both searches run with the same limit, Merge unites and cuts their
 * results, and the worked callback is asked only about the calls that are left.
 */
#include "contest/check_partial.h"

#include <algorithm>
#include <iterator>

namespace contest {

namespace {

std::vector<std::string> Merge(const CallMatches& a, const CallMatches& b, std::size_t limit,
                               bool& more) {
    std::vector<std::string> all;
    all.reserve(a.Calls.size() + b.Calls.size());
    // Each input is sorted and holds the first matches of its index up to limit, so cutting the
    // union at limit loses no call that belongs earlier.
    std::set_union(a.Calls.begin(), a.Calls.end(), b.Calls.begin(), b.Calls.end(),
                   std::back_inserter(all));
    more = a.More || b.More || all.size() > limit;
    if (all.size() > limit) all.resize(limit);
    return all;
}

}  // namespace

std::string ScpItemText(const ScpItem& item) { return item.Worked ? item.Call + " *" : item.Call; }

ScpAnswer LookupCall(const CallIndex& list, const CallIndex& log, std::string_view text,
                     std::size_t limit, const std::function<bool(std::string_view)>& worked) {
    ScpAnswer answer;
    // The indexes hold upper-cased calls and Contains compares as is, so the text is upper-cased
    // first.
    const std::string t = UpperCall(text);
    auto items = [&](const std::vector<std::string>& calls) {
        std::vector<ScpItem> out;
        out.reserve(calls.size());
        for (const std::string& c : calls) out.push_back({c, worked && worked(c)});
        return out;
    };
    answer.Partial =
        items(Merge(list.Partial(t, limit), log.Partial(t, limit), limit, answer.PartialMore));
    if (!list.Contains(t) && !log.Contains(t)) {
        bool more = false;
        answer.OneOff = items(Merge(list.OneOff(t, limit), log.OneOff(t, limit), limit, more));
    }
    return answer;
}

}  // namespace contest
