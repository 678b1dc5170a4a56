#include "library/exerciseload.h"

#include <algorithm>
#include <thread>

#include "files/sharedfiles.h"
#include "library/paths.h"

namespace olmaro {

QuestionFileResult readSettledQuestionFile(const QString& path, std::chrono::milliseconds settle) {
    if (!isNetworkFileSystem(path)) return readQuestionFile(path);
    // On a share the file is read until it is whole as the server has it, not cut to a size the
    // client learnt before another PC replaced it, and the questions are taken from that reading;
    // a file that is whole but does not parse may be caught between two saves: it is read again.
    const auto deadline = std::chrono::steady_clock::now() + settle;
    std::chrono::milliseconds pause{20};
    for (;;) {
        const TextFileRead file = readSettledTextFile(path, settle);
        QuestionFileResult read = questionsFromFile(file, path);
        if (read.ok || !file.ok || std::chrono::steady_clock::now() >= deadline) return read;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(250));
    }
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
