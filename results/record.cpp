#include "results/record.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace olmaro::results {

namespace {

const QString kFormat = QStringLiteral("olmaro-run");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

constexpr int kMaxQuestions = 20;
constexpr int kMaxChoices = 10;
constexpr int kMaxWorkingSeconds = 7 * 24 * 3600;

QString verdictText(QChar verdict) {
    return verdict.isNull() ? QString() : QString(verdict);
}

// A whole number in [low, high], or nothing.
bool wholeNumber(const QJsonValue& value, int low, int high, int& out) {
    if (!value.isDouble()) return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return false;
    out = int(number);
    return true;
}

bool text(const QJsonValue& value, QString& out) {
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

bool decodeQuestion(const QJsonValue& value, AnsweredQuestion& question) {
    if (!value.isObject()) return false;
    const QJsonObject object = value.toObject();
    QString verdict;
    if (!text(object.value(QLatin1String("text")), question.text) ||
        !text(object.value(QLatin1String("typed")), question.typed) ||
        !wholeNumber(object.value(QLatin1String("chosen")), 0, kMaxChoices, question.chosen) ||
        !text(object.value(QLatin1String("chosenText")), question.chosenText) ||
        !wholeNumber(object.value(QLatin1String("rightChoice")), 1, kMaxChoices,
                     question.rightChoice) ||
        !text(object.value(QLatin1String("rightText")), question.rightText) ||
        !text(object.value(QLatin1String("verdict")), verdict))
        return false;
    if (verdict.isEmpty()) return question.chosen == 0;
    if (verdict.size() != 1) return false;
    question.verdict = verdict.front();
    if (question.verdict == u'V') return question.chosen == question.rightChoice;
    if (question.verdict == u'F') return question.chosen != question.rightChoice;
    return false;
}

// The figures of a record must agree with each other: a hand-edited score is not believed.
bool consistent(const RunRecord& r) {
    if (r.pupil.isEmpty() || r.textFile.isEmpty()) return false;
    if (r.questions.size() != r.questionCount) return false;
    const int valid = r.right + r.wrong;
    if (valid > r.questionCount || (r.finished && valid != r.questionCount)) return false;
    if (r.percent != (valid > 0 ? 100 * r.right / valid : 0)) return false;
    if (r.followUp.count(u'V') != r.right || r.followUp.count(u'F') != r.wrong ||
        r.followUp.count(u'?') != r.invalid || r.followUp.size() != valid + r.invalid)
        return false;
    // The valid letters answer the questions in order: the k-th V or F is question k's verdict.
    int k = 0;
    for (QChar letter : r.followUp)
        if (letter != u'?' && r.questions[k++].verdict != letter) return false;
    for (int q = k; q < r.questionCount; ++q)
        if (!r.questions[q].verdict.isNull()) return false;
    return true;
}

}  // namespace

QByteArray encodeRecord(const RunRecord& r) {
    QJsonArray questions;
    for (const AnsweredQuestion& q : r.questions)
        questions.append(QJsonObject{
            {QStringLiteral("text"), q.text},
            {QStringLiteral("typed"), q.typed},
            {QStringLiteral("chosen"), q.chosen},
            {QStringLiteral("chosenText"), q.chosenText},
            {QStringLiteral("rightChoice"), q.rightChoice},
            {QStringLiteral("rightText"), q.rightText},
            {QStringLiteral("verdict"), verdictText(q.verdict)},
        });
    const QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kRecordVersion},
        {QStringLiteral("pupil"), r.pupil},
        {QStringLiteral("textFile"), r.textFile},
        {QStringLiteral("textTitle"), r.textTitle},
        {QStringLiteral("date"), r.date.toString(kDateFormat)},
        {QStringLiteral("start"), r.start.toString(kTimeFormat)},
        {QStringLiteral("end"), r.end.toString(kTimeFormat)},
        {QStringLiteral("workingSeconds"), r.workingSeconds},
        {QStringLiteral("finished"), r.finished},
        {QStringLiteral("questionCount"), r.questionCount},
        {QStringLiteral("right"), r.right},
        {QStringLiteral("wrong"), r.wrong},
        {QStringLiteral("invalid"), r.invalid},
        {QStringLiteral("percent"), r.percent},
        {QStringLiteral("followUp"), r.followUp},
        {QStringLiteral("questions"), questions},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

DecodedRecord decodeRecord(const QByteArray& bytes) {
    if (bytes.size() > kMaxRecordBytes) return {Refusal::TooLarge, {}};
    // Nothing this program writes is empty: an empty record file was cut short.
    if (bytes.trimmed().isEmpty()) return {Refusal::Damaged, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // Cut short or mangled JSON is a damaged record when it began as one of ours.
        return {bytes.contains("\"olmaro-run\"") ? Refusal::Damaged : Refusal::Foreign, {}};
    }
    if (!document.isObject()) return {Refusal::Foreign, {}};
    const QJsonObject o = document.object();
    if (o.value(QLatin1String("format")) != QJsonValue(kFormat)) return {Refusal::Foreign, {}};

    const QJsonValue versionValue = o.value(QLatin1String("version"));
    int version = 0;
    if (!wholeNumber(versionValue, 1, 1 << 30, version)) return {Refusal::Damaged, {}};
    if (version > kRecordVersion) return {Refusal::Newer, {}};

    DecodedRecord decoded;
    RunRecord& r = decoded.record;
    QString date, start, end;
    const QJsonValue finished = o.value(QLatin1String("finished"));
    const QJsonValue questions = o.value(QLatin1String("questions"));
    const bool fieldsRead =
        text(o.value(QLatin1String("pupil")), r.pupil) &&
        text(o.value(QLatin1String("textFile")), r.textFile) &&
        text(o.value(QLatin1String("textTitle")), r.textTitle) &&
        text(o.value(QLatin1String("date")), date) &&
        text(o.value(QLatin1String("start")), start) && text(o.value(QLatin1String("end")), end) &&
        wholeNumber(o.value(QLatin1String("workingSeconds")), 0, kMaxWorkingSeconds,
                    r.workingSeconds) &&
        finished.isBool() &&
        wholeNumber(o.value(QLatin1String("questionCount")), 1, kMaxQuestions, r.questionCount) &&
        wholeNumber(o.value(QLatin1String("right")), 0, kMaxQuestions, r.right) &&
        wholeNumber(o.value(QLatin1String("wrong")), 0, kMaxQuestions, r.wrong) &&
        wholeNumber(o.value(QLatin1String("invalid")), 0, 1 << 20, r.invalid) &&
        wholeNumber(o.value(QLatin1String("percent")), 0, 100, r.percent) &&
        text(o.value(QLatin1String("followUp")), r.followUp) && questions.isArray();
    if (!fieldsRead) return {Refusal::Damaged, {}};
    r.finished = finished.toBool();
    r.date = QDate::fromString(date, kDateFormat);
    r.start = QTime::fromString(start, kTimeFormat);
    r.end = QTime::fromString(end, kTimeFormat);
    if (!r.date.isValid() || !r.start.isValid() || !r.end.isValid()) return {Refusal::Damaged, {}};
    const QJsonArray list = questions.toArray();
    if (list.size() > kMaxQuestions) return {Refusal::Damaged, {}};
    for (const QJsonValue& value : list) {
        AnsweredQuestion question;
        if (!decodeQuestion(value, question)) return {Refusal::Damaged, {}};
        r.questions.append(question);
    }
    if (!consistent(r)) return {Refusal::Damaged, {}};
    return decoded;
}

}  // namespace olmaro::results
