#pragma once

// One test executable per source folder, with one test class per source file: each file
// registers its class with KALVORA_TEST(ClassName) and the folder's executable runs them all.
// Run one class with: tst_model -class TestCourseRecord [QtTest options...]

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace TestRegistry {
struct Entry
{
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};
std::vector<Entry> &entries();
struct Registrar
{
    Registrar(const char *name, std::function<std::unique_ptr<QObject>()> make)
    {
        entries().push_back({name, std::move(make)});
    }
};
} // namespace TestRegistry

#define KALVORA_TEST(Class)                                                                        \
    static TestRegistry::Registrar kalvoraRegistrar_##Class(                                       \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
