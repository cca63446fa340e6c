#pragma once
// The found date of an Adventure Lab stage as the log list shows it ("Found:
// 12.05.2023", "5/13/2023", "12. März 2023", "12.05.2023 14:30", ...), read
// with the page's language for the ambiguous a/b/year form.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::browser::labs {

// "YYYY-MM-DDT23:50:00Z" for a valid day of the years 2000 to 2100, else none.
// A leading label word ("Found:", "Gefunden:") is dropped; then the first word
// that reads as year-month-day, day.month.year or a/b/year wins, else (with at
// least three words) a month name with a day and a four-digit year.
std::optional<std::string> parse_lab_date(std::string_view text, std::string_view lang);

}  // namespace sorvane::browser::labs
