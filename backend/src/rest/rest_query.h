#pragma once
// Reading the PostgREST-style query string and converting values between JSON and SQL. Column
// names in generated SQL only ever come from the table's declaration, values only ever travel as
// bound parameters.
#include <QVariant>
#include <optional>
#include <string>
#include <vector>

#include "core/http.h"
#include "core/registry.h"

namespace corvane::backend {

struct RestFilter {
  const ColumnSpec* column = nullptr;
  enum class Op { Eq, IsNull, IsTrue, IsFalse } op = Op::Eq;
  QVariant value;  // for Eq
};

struct RestOrder {
  const ColumnSpec* column = nullptr;
  bool descending = false;
  std::optional<bool> nullsFirst;
};

struct RestQuery {
  std::vector<const ColumnSpec*> select;  // empty: no select given
  std::vector<RestFilter> filters;
  std::vector<RestOrder> order;
  std::vector<std::string> onConflict;  // empty: not given
};

struct RestQueryError {
  int status = 400;
  std::string code = "PGRST100";
  std::string message;
  json details = nullptr;
};

// Parses every query parameter; anything not accepted for this table is an error.
std::optional<RestQueryError> parseRestQuery(const TableSpec& table, const httplib::Request& req,
                                             RestQuery& out);

// A JSON body value as the column's SQL value; nullopt (with a message) when of the wrong type.
std::optional<QVariant> toSql(const ColumnSpec& column, const json& value, std::string& problem);
// An SQL value as JSON for the column's type.
json fromSql(const ColumnSpec& column, const QVariant& value);

// "a, b" style list of the columns for SQL.
std::string sqlColumnList(const std::vector<const ColumnSpec*>& columns);
// WHERE clause parts ("col = ?", …) and their arguments.
void appendFilters(const std::vector<RestFilter>& filters, std::vector<std::string>& where,
                   QVariantList& args);
std::string sqlOrder(const std::vector<RestOrder>& order);

}  // namespace corvane::backend
