// Rows by the centres' height, then each row left to right.
#include "engine/display/reading_order.h"

#include "engine/display/display_object.h"

#include <algorithm>

namespace engine {

// Sorts the objects by the height of their centres, cuts that list into rows, sorts each row by
// horizontal centre and puts the result back in the caller's vector. The pointers must not be
// null.
void sortInReadingOrder(std::vector<std::shared_ptr<DisplayObject>>& objects)
{
    using Ptr = std::shared_ptr<DisplayObject>;
    std::stable_sort(objects.begin(), objects.end(), [](const Ptr& a, const Ptr& b) {
        return a->contentBounds().centre().y < b->contentBounds().centre().y;
    });
    std::vector<Ptr> ordered;
    ordered.reserve(objects.size());
    std::size_t rowStart = 0;
    // Runs one step past the end so that the last row is closed too; an empty list yields one
    // empty row.
    for (std::size_t i = 0; i <= objects.size(); ++i) {
        // Measured from the row's first object, not the previous one, so a row can't drift
        // downwards: with a tolerance of 10, centres at 0, 8 and 16 make two rows.
        const bool rowEnds = i == objects.size()
                             || objects[i]->contentBounds().centre().y
                                        - objects[rowStart]->contentBounds().centre().y
                                    > kRowTolerance;
        if (!rowEnds)
            continue;
        std::vector<Ptr> row(objects.begin() + static_cast<std::ptrdiff_t>(rowStart),
                             objects.begin() + static_cast<std::ptrdiff_t>(i));
        std::stable_sort(row.begin(), row.end(), [](const Ptr& a, const Ptr& b) {
            return a->contentBounds().centre().x < b->contentBounds().centre().x;
        });
        ordered.insert(ordered.end(), row.begin(), row.end());
        rowStart = i;
    }
    objects = std::move(ordered);
}

} // namespace engine
