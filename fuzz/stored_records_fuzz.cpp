// The input is a document text of a live.db row: a course document, a round document or a
// product image set, read the way the records and the panels that show them read it.
#include "data/course_document.h"
#include "data/course_record.h"
#include "data/nine_grid_round_record.h"
#include "data/product_image_set.h"
#include "data/product_record.h"
#include "data/round_document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CCourseRecord course;
    course.ParseDocument(text);
    const auto sections = static_cast<std::int32_t>(course.sectionTexts.size());
    for (std::int32_t i = -1; i <= sections; ++i) {
        course.GetSectionFile(i);
        course.GetSectionWord(i);
    }

    CNineGridRoundRecord round;
    round.ApplyDocument(nullptr, text);
    for (const std::string& item : round.itemTexts)
        if (const auto prize = ReadRoundItem(item))
            ReadPriceInt(prize->price);
    CNineGridRoundRecord copy;
    copy.ApplyDocument(&round.jujson, text);

    CProductRecord product;
    product.SetImageSet(text);
    ReadProductImageSet(product.spimgs);

    ReadCourseSection(text);
    ReadPriceInt(text);
    return 0;
}
