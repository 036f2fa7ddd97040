// Writes the seeds of the small XML reader's fuzz target into the folder given: a price list, one cut inside
// its second price, tracking parameters with comments and attributes, and elements nested deeply.
#include "WriteSeed.h"

bool WriteSlimXmlSeeds(const std::filesystem::path& folder) {
    const std::string prices = "<?xml version=\"1.0\"?><offline_item_prices><items>"
                               "<item><price_value>500</price_value><previous_price_value>700</previous_price_value>"
                               "</item><item><price_value>600</price_value></item></items></offline_item_prices>";
    std::string nested;
    for (int i = 0; i < 4000; ++i) {
        nested += "<a k=\"v\">";
    }
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"prices.xml", prices},
        {"prices-cut.xml", prices.substr(0, prices.find("600") + 2)},
        {"parameters.xml",
         "<eventParameters><!-- ids --><event id=\"51\" name=\"level\"/><event id='x' a=\"1\" a=\"2\"/>"
         "<text>a &amp; b</text></eventParameters>"},
        {"malformed.xml", "</a><a><!----><!-x><b/></c><"},
        {"nested.xml", nested},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
