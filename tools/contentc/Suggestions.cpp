/*
 * Scores a typed name against each known name with an edit-distance table and turns the nearest
 * into hint text. closestName rejects a winner that is too far off, and both hint builders read
 * its "" as no match. Nothing is kept between calls.
 */
#include "contentc/Suggestions.h"

#include <algorithm>
#include <cctype>

namespace {

// Optimal string alignment distance over lower-cased letters.
int editDistance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  // d[i][j] is the distance between the first i letters of a and the first j of b.
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      const int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap of neighbours counts once: "form" to "from" costs 1, not two substitutions.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::string closestName(const std::string& typed, const std::vector<std::string>& names) {
  std::string best;
  int bestDistance = 0;
  for (const std::string& name : names) {
    const int distance = editDistance(typed, name);
    // Strict comparison keeps the earlier name on a tie.
    if (best.empty() || distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  // The longer name sets the limit: "tem" against "tempo" gives length 5, so its 2 edits pass.
  const size_t length = std::max(typed.size(), best.size());
  const int allowed = length <= 4 ? 1 : length <= 8 ? 2 : 3;
  return !best.empty() && bestDistance <= allowed ? best : "";
}

std::string didYouMean(const std::string& typed, const std::vector<std::string>& names) {
  const std::string name = closestName(typed, names);
  return name.empty() ? "" : " (did you mean '" + name + "'?)";
}

std::string nameHint(const std::string& typed, const std::vector<std::string>& names, const std::string& owner) {
  const std::string name = typed.size() >= 3 ? closestName(typed, names) : "";
  if (!name.empty()) return " (did you mean '" + name + "'?)";
  std::string list;
  // Each name brings its own leading space, so "takes" ends without one.
  for (const std::string& n : names) list += " " + n;
  return " (" + owner + " takes" + (list.empty() ? " none" : list) + ")";
}
