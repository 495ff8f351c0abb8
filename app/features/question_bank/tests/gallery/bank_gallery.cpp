// Saves a picture of every question bank and revision page in each state: before analytics has
// loaded and with a user's figures, with no bookmarks and with many, at the width given:
//   bank_gallery <output folder> <width> [height]
// Run it under xvfb-run so the Material style renders fully. The pages read a scripted backend
// shaped like the sample bank, so the figures are the same on every run.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "category_controller.h"
#include "core/theme.h"
#include "custom_practice_controller.h"
#include "data/app_state.h"
#include "data/sync_wait.h"
#include "gallery_support.h"
#include "scripted_port.h"
#include "search_controller.h"
#include "shell/router.h"
#include "toast.h"
#include "window_helpers.h"

namespace {

// Set once in main and read by shot for every picture.
QQuickWindow* g_window = nullptr;
QString g_out;
QString g_suffix;

void shot(const QString& name) {
  // The file name is name plus suffix: "custom-analytics" at 1280 wide gives
  // custom-analytics-1280.png, and at 1280 by 900 gives custom-analytics-1280x900.png.
  gallery::save(g_window, QDir(g_out).filePath(name + g_suffix + ".png"), 700);
}

// A tab of the home shell (1 Questions, 3 Revision), with every pushed page closed.
QQuickItem* tab(int index) {
  // Closes any pushed page first, so it cannot cover the tab.
  Router::instance()->popToRoot();
  QMetaObject::invokeMethod(g_window, "selectTab", Q_ARG(QVariant, index));
  // The pause gives the tab's loader time to create and draw its page.
  QTest::qWait(300);
  // The loader is found by the object name "tab<index>"; without it the result is null.
  QQuickItem* loader = testing_support::find(g_window, QStringLiteral("tab%1").arg(index));
  return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

// A page pushed through the Router over the Questions tab.
QQuickItem* open(Router::Destination destination, const QVariantMap& inputs = {}) {
  // Every page is pushed from the root, so pages never stack on earlier ones.
  Router::instance()->popToRoot();
  Router::instance()->push(destination, inputs, Router::ResultHandler{});
  QTest::qWait(300);
  // depth - 1 is the index of the page just pushed.
  return qobject_cast<QQuickItem*>(Router::instance()->pageAt(Router::instance()->depth() - 1));
}

void scrollToEnd(QQuickItem* page) {
  QObject* f = page->property("flickable").value<QObject*>();
  // The furthest scroll is contentHeight minus height, held at 0 when the content is shorter than
  // the view.
  const qreal max = f->property("contentHeight").toReal() - f->property("height").toReal();
  f->setProperty("contentY", std::max<qreal>(0, max));
}

// A topic with its subtopics, each given as a name and its subject names.
struct Topic {
  const char* id;
  const char* name;
  QList<QPair<const char*, QStringList>> subs;
};

// Some subtopics have no subjects, so those pages show subtopics without subject chips.
const QList<Topic> kTopics{
    {"cat-periop",
     "Perioperative care",
     {{"Fluids and electrolytes", {"Maintenance fluids", "Hyponatraemia", "Hyperkalaemia"}},
      {"Nutrition and metabolism", {"Malnutrition screening", "Refeeding"}},
      {"Anaesthesia and analgesia", {"Local anaesthetics", "Opioids"}}}},
    {"cat-trauma",
     "Trauma and critical care",
     {{"Primary survey", {"Airway", "Haemorrhage"}},
      {"Burns", {"Fluid resuscitation", "Depth"}},
      {"Head injury", {"GCS", "Intracranial pressure"}}}},
    {"cat-anatomy",
     "Applied surgical anatomy",
     {{"Abdominal wall and groin", {"Inguinal canal", "Femoral canal"}},
      {"Head and neck", {"Triangles of the neck", "Cranial nerves"}},
      {"Upper limb", {"Brachial plexus", "Shoulder"}}}},
    {"cat-physiology", "Physiology", {{"Cardiovascular", {}}, {"Respiratory", {"Lung volumes"}}}},
    {"cat-pathology",
     "Pathology",
     {{"Neoplasia", {"Staging", "Tumour markers"}}, {"Inflammation", {}}}},
    {"cat-gi",
     "Gastrointestinal surgery",
     {{"Oesophagus and stomach", {"Achalasia", "Peptic ulcer"}},
      {"Hepatobiliary", {"Gallstones", "Courvoisier's law"}}}},
    {"cat-vascular",
     "Vascular and breast",
     {{"Arterial disease", {"Aneurysm"}}, {"Breast", {"Breast cancer"}}}},
    {"cat-urology-ortho",
     "Urology, orthopaedics and paediatrics",
     {{"Urology", {"Stones", "Prostate"}},
      {"Orthopaedics", {"Fractures"}},
      {"Paediatric surgery", {"Pyloric stenosis"}}}},
};

// Ids follow the indexes into kTopics: subId(2, 1) is "sub-2-1", the second subtopic of the
// anatomy topic.
QString subId(int t, int s) { return QStringLiteral("sub-%1-%2").arg(t).arg(s); }

QJsonObject analyticsJson() {
  QJsonArray cats, subs;
  for (int t = 0; t < kTopics.size(); ++t) {
    // For t = 2: available 30, attempted 30 * 6 / 9 = 20, latest correct 13, attempts 24, accuracy
    // 0.6. Topic 6 gets 0 attempted and a null accuracy.
    const int available = 20 + 5 * t;
    const int attempted = t == 6 ? 0 : (available * (8 - t)) / 9;
    const int latestCorrect = attempted * 2 / 3;
    // Topic 7 gets no figures row, and neither does subtopic (2, 2).
    if (t != 7)
      cats << QJsonObject{
          {"id", kTopics[t].id},       {"available", available},
          {"attempted", attempted},    {"latest_correct", latestCorrect},
          {"attempts", attempted + 4}, {"accuracy", attempted ? 0.5 + 0.05 * t : QJsonValue()}};
    // For s = 1: attempted 5 of 8, 3 latest correct, 8 attempts, accuracy 0.55.
    for (int s = 0; s < kTopics[t].subs.size(); ++s)
      if (!(t == 2 && s == 2))
        subs << QJsonObject{{"id", subId(t, s)},  {"available", 8},
                            {"attempted", 6 - s}, {"latest_correct", 3},
                            {"attempts", 9 - s},  {"accuracy", 0.42 + 0.13 * s}};
  }
  return QJsonObject{
      {"totals",
       QJsonObject{{"available", 1225}, {"unique_attempted", 386}, {"unique_incorrect", 97}}},
      {"categories", cats},
      {"subcategories", subs},
      {"weak", QJsonArray{subId(2, 0), subId(2, 2), subId(5, 0)}},
      {"revision", QJsonObject{{"in_schedule", 143},
                               {"due_now", 18},
                               {"overdue", 6},
                               {"flagged", 9},
                               {"repeatedly_wrong", 11},
                               {"done_today", 12},
                               {"done_7d", 54}}}};
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  g_out = gallery::prepare(argc, argv);
  // Width defaults to 1280 and height to 800; input that is not a number reads as 0.
  const int width = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
  const int height = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
  g_suffix = QStringLiteral("-%1").arg(width);
  // The height appears in the suffix only when it is not 800.
  if (height != 800) g_suffix += QStringLiteral("x%1").arg(height);

  ScriptedPort port;
  FakeQbank qbank;
  bool analytics = false;
  QJsonArray bookmarks;
  QJsonArray categories, subcategories;
  for (int t = 0; t < kTopics.size(); ++t) {
    // The sort values run opposite to the kTopics order (8 down to 1, and 9 downward for
    // subtopics).
    categories << QJsonObject{{"id", kTopics[t].id}, {"name", kTopics[t].name}, {"sort", 8 - t}};
    for (int s = 0; s < kTopics[t].subs.size(); ++s)
      subcategories << QJsonObject{
          {"id", subId(t, s)},
          {"category_id", kTopics[t].id},
          {"name", kTopics[t].subs[s].first},
          {"sort", 9 - s},
          {"subjects", QJsonArray::fromStringList(kTopics[t].subs[s].second)}};
  }
  // Every search action finds the same two questions; any other action gets an empty list.
  qbank.reply = [](const QJsonObject& request) {
    QJsonArray found;
    if (request.value("action").toString() == "search")
      for (const char* id : {"q-0101", "q-0102"})
        found << QJsonObject{
            {"id", id},
            {"subcategory_id", subId(5, 0)},
            {"stem", "A 64-year-old man has sudden severe epigastric pain and a rigid abdomen."},
            {"question", "Which investigation should be done first?"},
            {"options", QJsonArray{"Erect chest radiograph", "Abdominal ultrasound",
                                   "Upper endoscopy", "Serum amylase", "CT of the abdomen"}}};
    return QJsonObject{{"questions", found}};
  };
  // my_analytics throws a ConnectionError until `analytics` is set, which gives the state before
  // analytics has loaded.
  port.handler = [&](const PortCall& c) -> QJsonValue {
    if (c.kind == "invoke") return qbank.handle(c.body);
    if (c.name == "categories") return categories;
    if (c.name == "subcategories") return subcategories;
    if (c.name == "profiles") return QJsonObject{{"display_name", "Ann"}};
    if (c.name == "my_analytics") {
      if (!analytics) throw backend::ConnectionError("not yet");
      return analyticsJson();
    }
    if (c.name == "bookmarks") return bookmarks;
    if (c.name == "revision_schedule") return QJsonArray{};
    return QJsonValue();
  };
  AppState::initialize(port);
  syncWait(AppState::instance()->openSession());
  // Toasts last 60 seconds, so a message is still on screen when its picture is taken.
  Toast::instance()->setDuration(60000);

  QQmlApplicationEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  engine.load(QUrl::fromLocalFile(GALLERY_DIR "/GalleryWindow.qml"));
  if (engine.rootObjects().isEmpty()) return 1;
  g_window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  g_window->resize(width, height);
  QTest::qWait(500);

  // Before analytics has loaded; no bookmarks.
  for (const QString phase : {"none", "analytics"}) {
    if (phase == u"analytics") {
      analytics = true;
      // 137 bookmarks, q-0000 to q-0136, each padded to four digits.
      for (int i = 0; i < 137; ++i)
        bookmarks << QJsonObject{
            {"question_id", QStringLiteral("q-%1").arg(i, 4, 10, QLatin1Char('0'))}};
      // The refresh makes AppState read the analytics and bookmarks that have just been enabled.
      syncWait(AppState::instance()->refresh());
    }
    const QString p = QStringLiteral("-") + phase;
    tab(1);
    shot("bank" + p);
    QQuickItem* cat = open(Router::Category, {{"categoryId", "cat-anatomy"}});
    shot("category" + p);
    // If the controller cannot be found, the chosen-state picture is skipped.
    if (auto* c = cat->findChild<CategoryController*>()) {
      // One chosen subtopic, with the incorrect-only filter.
      c->toggleSubtopic(subId(2, 1));
      c->setFilterKey("wrong");
      shot("category-one-chosen" + p);
    }
    QQuickItem* custom = open(Router::CustomPractice);
    shot("custom" + p);
    if (auto* c = custom->findChild<CustomPracticeController*>()) {
      // A whole topic plus one subtopic of another topic gives the mixed choice, with the trauma
      // subtopics locked.
      c->toggleTopic("cat-trauma");
      c->toggleSubtopic(subId(2, 0));
      c->setLength(30);
      c->setKind("images");
      c->setTalmere(true);
      // The two cards are expanded so that their ticked and locked subtopics show in the picture.
      for (const char* card : {"topicCard_cat-trauma", "topicCard_cat-anatomy"})
        if (QQuickItem* o = testing_support::findIn(custom, card)) o->setProperty("expanded", true);
      QTest::qWait(200);
      scrollToEnd(custom);
      shot("custom-chosen" + p);
    }
    QQuickItem* search = open(Router::Search);
    shot("search" + p);
    if (auto* c = search->findChild<SearchController*>()) {
      c->setQuery("ab");
      c->search();
      shot("search-too-short" + p);
      Toast::instance()->clear();
      // A search that finds two questions: busy while it runs, then the set; the page keeps its
      // query when the set closes.
      c->setQuery("perforated ulcer");
      // The delay keeps the search running long enough for the busy picture.
      port.delayMs = 1500;
      c->search();
      shot("search-busy" + p);
      while (c->busy()) QTest::qWait(50);
      port.delayMs = 0;
      shot("search-practice" + p);
      // Going back closes the practice set and shows the search page with its query still in
      // place.
      Router::instance()->back();
      shot("search-kept" + p);
    }
    QQuickItem* rev = tab(3);
    shot("revision" + p);
    scrollToEnd(rev);
    shot("revision-end" + p);
    open(Router::Incorrect);
    shot("incorrect" + p);
    open(Router::Bookmarks);
    // The first phase has no bookmarks and the second has 137, so the names differ by phase.
    shot(phase == u"none" ? "bookmarks-empty" : "bookmarks-many");
  }
  // One bookmark: the singular heading.
  bookmarks = QJsonArray{QJsonObject{{"question_id", "q-0001"}}};
  // The refresh picks up the single bookmark before the page opens.
  syncWait(AppState::instance()->refresh());
  open(Router::Bookmarks);
  shot("bookmarks-one");
  return 0;
}
