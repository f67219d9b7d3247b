// The shared application context: one record for the whole app, filled by start-up.
#pragma once

#include "app/bank/question_list.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class AdSdk;
}

namespace app {

struct MyApp {
    // The question list most recently loaded or downloaded, never null. A quiz shares the list it loaded
    // and keeps it when a download puts another one here.
    std::shared_ptr<const QuestionList> math_query_list = std::make_shared<const QuestionList>();
    // The font of every text on the screens, and of the quiz screens' button labels.
    std::string font;
    std::string fontBold;
    // The ad SDK.
    engine::AdSdk* ads { nullptr };
    std::string appID;
    std::string interstitialUnitID;
    // Shows the modal message dialog with the given message; returns at once.
    std::function<void(const std::string& message)> ShowAlert;
};

} // namespace app
