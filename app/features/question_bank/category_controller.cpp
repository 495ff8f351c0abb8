#include "category_controller.h"

#include <QColor>

#include "browse_rules.h"
#include "data/app_state.h"

void CategoryController::setCategoryId(const QString& id) {
  if (id == categoryId_) return;
  categoryId_ = id;
  chosen_.clear();
  emit listsChanged();
  emit changed();
}

QString CategoryController::name() const {
  const auto c = state()->category(categoryId_);
  return c ? c->name : QString();
}

void CategoryController::setFilterKey(const QString& key) {
  if (key == filterKey_) return;  // tapping the selected chip keeps it
  filterKey_ = key;
  emit changed();
}

QString CategoryController::status() const { return browse::categoryStatus(int(chosen_.size())); }

QString CategoryController::startLabel() const {
  return browse::categoryStartLabel(name(), int(chosen_.size()));
}

QVariantList CategoryController::subtopics() const {
  QVariantList out;
  const auto& analytics = state()->analytics();
  for (const Subcategory& s : state()->subsOf(categoryId_)) {
    const auto stat = browse::subcategoryStat(analytics, s.id);
    const bool weak = analytics && analytics->weak.contains(s.id);
    out << QVariantMap{{"id", s.id},
                       {"name", s.name},
                       {"subjects", s.subjects},
                       {"hasStat", stat.has_value()},
                       {"fraction", browse::areaFraction(stat)},
                       {"trailing", browse::areaTrailing(stat)},
                       {"colour", QColor::fromRgba(weak ? browse::kRose : browse::kMaroon)}};
  }
  return out;
}

void CategoryController::toggleSubtopic(const QString& id) {
  chosen_ = browse::toggled(chosen_, id);
  emit changed();
}

void CategoryController::clear() {
  chosen_.clear();
  emit changed();
}

void CategoryController::start() {
  const auto topic = state()->category(categoryId_);
  if (!topic) return;
  QString oneName;
  if (chosen_.size() == 1)
    if (const auto sub = state()->subcategory(chosen_.first())) oneName = sub->name;
  open(starts::category(*topic, chosen_, oneName, filterKey_));
}

void CategoryController::startSubject(const QString& subtopicId, const QString& subject) {
  open(starts::subject(subtopicId, subject, filterKey_));
}
