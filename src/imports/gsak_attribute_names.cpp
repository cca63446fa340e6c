/*
 * Turns a GSAK attribute id into its English name by using the id as an index into a fixed table,
 * with a numbered text for ids the table cannot name.
 */
#include "imports/gsak_reader.h"

#include <array>
#include <string_view>

namespace sorvane::imports {
namespace {

// By id 1 … 72; 16 and 68 have no name.
constexpr std::array<std::string_view, 73> kNames{
    "", "Dogs", "Access/parking fee", "Climbing gear required", "Boat required", "Scuba gear required",
    "Recommended for kids", "Takes less than one hour", "Scenic view", "Significant hike", "Difficult climb",
    "May require wading", "May require swimming", "Available 24/7", "Recommended at night", "Available in winter",
    "", "Poisonous plants", "Dangerous animals", "Ticks", "Abandoned mine", "Cliff/falling rocks", "Hunting area",
    "Dangerous area", "Wheelchair accessible", "Parking nearby", "Public transportation nearby",
    "Drinking water nearby", "Public restrooms nearby", "Telephone nearby", "Picnic tables nearby",
    "Camping nearby", "Bicycles", "Motorcycles", "Quads", "Off-road vehicles", "Snowmobiles", "Horses",
    "Campfires", "Thorns", "Stealth required", "Stroller accessible", "Needs maintenance", "Livestock nearby",
    "Flashlight required", "Lost and found tour", "Trucks/RVs", "Field puzzle", "UV light required",
    "May require snowshoes", "May require cross country skis", "Special tool required", "Night cache",
    "Park and grab", "Abandoned structure", "Short hike (<1 km)", "Medium hike (1 km\u201310 km)",
    "Long hike (>10 km)", "Fuel nearby", "Food nearby", "Wireless beacon", "Partnership cache", "Seasonal access",
    "Recommended for tourists", "Tree climbing required", "Yard (private residence)", "Teamwork cache", "GeoTour",
    "", "Bonus cache", "Power trail", "Challenge cache", "Geocaching.com solution checker",
};

}  // namespace

std::string gsak_attribute_name(std::int64_t id) {
    // Slot 0 is a filler that lets an id serve as the index unchanged: 3 gives "Climbing gear
    // required". The range test must come first, because a negative id cast to size_t would become
    // a huge index.
    if (id > 0 && id < static_cast<std::int64_t>(kNames.size()) && !kNames[static_cast<std::size_t>(id)].empty())
        return std::string(kNames[static_cast<std::size_t>(id)]);
    // Reached by ids outside 1 to 72 and by the two empty slots, so 16 gives "Attribute #16" and
    // 100 gives "Attribute #100". The caller always gets a non-empty name that still shows the id.
    return "Attribute #" + std::to_string(id);
}

}  // namespace sorvane::imports
