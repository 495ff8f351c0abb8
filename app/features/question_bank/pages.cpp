/*
 * Registers the four question bank destinations with the Router, each with the QML page that draws
 * it.
 */
#include "shell/router.h"

static const Router::Registration pages{
    {Router::QuestionBank, "features/question_bank/QuestionBankPage.qml"},
    {Router::Category, "features/question_bank/CategoryPage.qml"},
    {Router::CustomPractice, "features/question_bank/CustomPracticePage.qml"},
    {Router::Search, "features/question_bank/SearchScreen.qml"},
};
