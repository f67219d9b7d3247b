// Where the question list lives on a question server: the path the app asks for and the server answers,
// and the app's own query (first grade, maths).
#pragma once

namespace app {

constexpr const char* kQuestionPath = "/quizdepot/php/getcourses.php";
constexpr const char* kQuestionQuery = "grade=1&subject=M";

} // namespace app
