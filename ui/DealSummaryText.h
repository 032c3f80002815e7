// The lines the deal summary panel shows, in the current language: a title, who won the deal and
// with how many card points or every seat's penalty, and the combinations laid in the deal.
#pragma once

#include <string>
#include <vector>

#include "core/DealSummary.h"

namespace torva {

class LocalizationText;
class ScreenTexts;

class DealSummaryText {
public:
    DealSummaryText(const ScreenTexts& labels, const LocalizationText& texts)
        : labels_(labels), texts_(texts) {}

    std::string Title() const;
    // The result lines under the title, then the combinations under their heading.
    std::vector<std::string> Lines(const DealSummary& summary) const;
    std::string Hint() const;

private:
    void AddResults(const DealSummary& summary, std::vector<std::string>& lines) const;
    void AddCombos(const DealSummary& summary, std::vector<std::string>& lines) const;

    const ScreenTexts& labels_;
    const LocalizationText& texts_;
};

}  // namespace torva
