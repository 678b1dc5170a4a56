#include "library/exerciseload.h"

#include <algorithm>
#include <thread>

#include "library/paths.h"
#include "library/sharedfiles.h"

namespace olmaro {

QuestionFileResult readSettledQuestionFile(const QString& path, std::chrono::milliseconds settle) {
    const bool share = isNetworkFileSystem(path);
    // On a share the file is first read until it is whole as the server has it, not cut to a size
    // the client learnt before another PC replaced it; the questions are then read from it.
    if (share) readSettledTextFile(path, settle);
    QuestionFileResult read = readQuestionFile(path);
    if (read.ok || !share) return read;
    const auto deadline = std::chrono::steady_clock::now() + settle;
    std::chrono::milliseconds pause{20};
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(250));
        read = readQuestionFile(path);
        if (read.ok) return read;
    }
    return read;
}

ExerciseFiles loadExerciseFiles(const QString& folder, const QString& fileName, bool withQuestions,
                                std::chrono::milliseconds settle) {
    ExerciseFiles files;
    files.text = readSettledTextFile(textPathFor(folder, fileName), settle);
    if (!files.text.ok) return files;
    files.questionPath = findQuestionFile(folder, fileName);
    if (withQuestions) files.questions = readSettledQuestionFile(files.questionPath, settle);
    return files;
}

}  // namespace olmaro
