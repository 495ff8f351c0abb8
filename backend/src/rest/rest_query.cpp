#include "rest/rest_query.h"

#include <algorithm>
#include <set>

#include "core/time_util.h"

namespace corvane::backend {

namespace {

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (c != ' ') {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

const char* typeName(ColumnType t) {
  switch (t) {
    case ColumnType::Text:
      return "text";
    case ColumnType::Integer:
      return "integer";
    case ColumnType::Boolean:
      return "boolean";
    case ColumnType::Date:
      return "date";
    case ColumnType::Timestamp:
      return "timestamp with time zone";
    case ColumnType::JsonArray:
      return "text[]";
  }
  return "text";
}

RestQueryError unknownColumn(const TableSpec& t, const std::string& c) {
  return {400, "42703", "column " + t.name + "." + c + " does not exist", nullptr};
}

std::optional<QVariant> parseScalar(const ColumnSpec& c, const std::string& text,
                                    std::string& problem) {
  switch (c.type) {
    case ColumnType::Text:
      return QVariant(QString::fromStdString(text));
    case ColumnType::Integer: {
      std::size_t used = 0;
      long long v = 0;
      try {
        v = std::stoll(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != text.size()) {
        problem = "invalid input syntax for type integer: \"" + text + "\"";
        return std::nullopt;
      }
      return QVariant(qlonglong(v));
    }
    case ColumnType::Boolean:
      if (text == "true") return QVariant(1);
      if (text == "false") return QVariant(0);
      problem = "invalid input syntax for type boolean: \"" + text + "\"";
      return std::nullopt;
    case ColumnType::Date:
      if (!isCalendarDate(text)) {
        problem = "invalid input syntax for type date: \"" + text + "\"";
        return std::nullopt;
      }
      return QVariant(QString::fromStdString(text));
    case ColumnType::Timestamp: {
      auto ms = parseRfc3339(text);
      if (!ms) {
        problem = "invalid input syntax for type timestamp with time zone: \"" + text + "\"";
        return std::nullopt;
      }
      return QVariant(QString::fromStdString(rfc3339(*ms)));
    }
    case ColumnType::JsonArray:
      problem = "column " + c.name + " cannot be compared";
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RestQueryError> parseRestQuery(const TableSpec& t, const httplib::Request& req,
                                             RestQuery& out) {
  std::set<std::string> seenSpecial;
  for (const auto& [key, value] : req.params) {
    if (key == "select" || key == "order" || key == "on_conflict" || key == "columns") {
      if (!seenSpecial.insert(key).second)
        return RestQueryError{400, "PGRST100", "\"" + key + "\" is given more than once"};
    }
    if (key == "select") {
      for (const std::string& name : splitList(value)) {
        if (name == "*") {
          for (const auto& c : t.columns) out.select.push_back(&c);
          continue;
        }
        const ColumnSpec* c = t.column(name);
        if (!c)
          return name.empty() ? RestQueryError{400, "PGRST100",
                                               "failed to parse select parameter (" + value + ")"}
                              : unknownColumn(t, name);
        out.select.push_back(c);
      }
    } else if (key == "order") {
      for (const std::string& item : splitList(value)) {
        std::vector<std::string> parts;
        std::string cur;
        for (char ch : item) {
          if (ch == '.') {
            parts.push_back(cur);
            cur.clear();
          } else {
            cur.push_back(ch);
          }
        }
        parts.push_back(cur);
        const ColumnSpec* c = t.column(parts[0]);
        if (!c) return unknownColumn(t, parts[0]);
        if (!c->order)
          return RestQueryError{400, "PGRST100", "ordering by " + parts[0] + " is not supported"};
        RestOrder o{c, false, std::nullopt};
        for (std::size_t i = 1; i < parts.size(); ++i) {
          if (parts[i] == "asc" && i == 1)
            o.descending = false;
          else if (parts[i] == "desc" && i == 1)
            o.descending = true;
          else if (parts[i] == "nullsfirst" && !o.nullsFirst)
            o.nullsFirst = true;
          else if (parts[i] == "nullslast" && !o.nullsFirst)
            o.nullsFirst = false;
          else
            return RestQueryError{400, "PGRST100", "failed to parse order (" + value + ")"};
        }
        out.order.push_back(o);
      }
    } else if (key == "on_conflict") {
      out.onConflict = splitList(value);
      for (const auto& name : out.onConflict)
        if (!t.column(name)) return unknownColumn(t, name);
    } else if (key == "columns") {
      // Sent by some clients with bulk inserts; the body's keys decide anyway.
      for (const auto& name : splitList(value))
        if (!t.column(name)) return unknownColumn(t, name);
    } else {
      const ColumnSpec* c = t.column(key);
      if (!c) return unknownColumn(t, key);
      if (!c->filter)
        return RestQueryError{400, "PGRST100", "filtering on " + key + " is not supported"};
      const auto dot = value.find('.');
      const std::string op = dot == std::string::npos ? value : value.substr(0, dot);
      const std::string operand = dot == std::string::npos ? std::string() : value.substr(dot + 1);
      if (dot == std::string::npos)
        return RestQueryError{400, "PGRST100", "failed to parse filter (" + value + ")"};
      RestFilter f{c, RestFilter::Op::Eq, {}};
      if (op == "eq") {
        std::string problem;
        auto v = parseScalar(*c, operand, problem);
        if (!v) return RestQueryError{400, "22P02", problem};
        f.value = *v;
      } else if (op == "is") {
        if (operand == "null")
          f.op = RestFilter::Op::IsNull;
        else if (operand == "true" && c->type == ColumnType::Boolean)
          f.op = RestFilter::Op::IsTrue;
        else if (operand == "false" && c->type == ColumnType::Boolean)
          f.op = RestFilter::Op::IsFalse;
        else
          return RestQueryError{400, "PGRST100", "failed to parse filter (" + value + ")"};
      } else {
        return RestQueryError{400, "PGRST100", "operator \"" + op + "\" is not supported"};
      }
      out.filters.push_back(f);
    }
  }
  return std::nullopt;
}

std::optional<QVariant> toSql(const ColumnSpec& c, const json& v, std::string& problem) {
  if (v.is_null()) {
    if (c.type == ColumnType::Boolean || c.type == ColumnType::Integer)
      return QVariant(QMetaType(QMetaType::LongLong));
    return QVariant(QMetaType(QMetaType::QString));
  }
  switch (c.type) {
    case ColumnType::Text:
      if (!v.is_string()) break;
      if (c.maxLength > 0 && QString::fromStdString(v.get<std::string>()).size() > c.maxLength) {
        problem = "value too long for column " + c.name + " (at most " +
                  std::to_string(c.maxLength) + " characters)";
        return std::nullopt;
      }
      return QVariant(QString::fromStdString(v.get<std::string>()));
    case ColumnType::Integer:
      if (v.is_number_integer()) return QVariant(qlonglong(v.get<std::int64_t>()));
      if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == static_cast<double>(static_cast<long long>(d)) && d > -9e15 && d < 9e15)
          return QVariant(qlonglong(static_cast<long long>(d)));
      }
      if (v.is_string()) return parseScalar(c, v.get<std::string>(), problem);
      break;
    case ColumnType::Boolean:
      if (v.is_boolean()) return QVariant(v.get<bool>() ? 1 : 0);
      break;
    case ColumnType::Date:
    case ColumnType::Timestamp:
      if (v.is_string()) return parseScalar(c, v.get<std::string>(), problem);
      break;
    case ColumnType::JsonArray:
      if (v.is_array() &&
          std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); }))
        return QVariant(QString::fromStdString(v.dump()));
      break;
  }
  if (problem.empty())
    problem =
        "invalid input for column " + c.name + " of type " + typeName(c.type) + ": " + v.dump();
  return std::nullopt;
}

json fromSql(const ColumnSpec& c, const QVariant& v) {
  if (v.isNull()) return nullptr;
  switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Date:
    case ColumnType::Timestamp:
      return v.toString().toStdString();
    case ColumnType::Integer:
      return v.toLongLong();
    case ColumnType::Boolean:
      return v.toLongLong() != 0;
    case ColumnType::JsonArray: {
      json j = json::parse(v.toString().toStdString(), nullptr, false);
      return j.is_discarded() ? json::array() : j;
    }
  }
  return nullptr;
}

std::string sqlColumnList(const std::vector<const ColumnSpec*>& columns) {
  std::string out;
  for (const auto* c : columns) {
    if (!out.empty()) out += ", ";
    out += c->name;
  }
  return out;
}

void appendFilters(const std::vector<RestFilter>& filters, std::vector<std::string>& where,
                   QVariantList& args) {
  for (const auto& f : filters) {
    switch (f.op) {
      case RestFilter::Op::Eq:
        where.push_back(f.column->name + " = ?");
        args.push_back(f.value);
        break;
      case RestFilter::Op::IsNull:
        where.push_back(f.column->name + " IS NULL");
        break;
      case RestFilter::Op::IsTrue:
        where.push_back(f.column->name + " = 1");
        break;
      case RestFilter::Op::IsFalse:
        where.push_back(f.column->name + " = 0");
        break;
    }
  }
}

std::string sqlOrder(const std::vector<RestOrder>& order) {
  std::string out;
  for (const auto& o : order) {
    out += out.empty() ? " ORDER BY " : ", ";
    out += o.column->name;
    out += o.descending ? " DESC" : " ASC";
    // PostgreSQL's default: nulls sort as if larger than every value.
    const bool nullsFirst = o.nullsFirst.value_or(o.descending);
    out += nullsFirst ? " NULLS FIRST" : " NULLS LAST";
  }
  return out;
}

}  // namespace corvane::backend
