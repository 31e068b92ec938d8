#pragma once
// The invalid JSON value: what a failed lookup answers instead of null, so
// chained queries need no checks. There is one global instance; counting it
// never deletes it.

#include <cstddef>

#include "base/XString.h"
#include "base/VIUnknown.h"

// The queries of a JSON value.
class JsonNullptr : public VIUnknown {
public:
    virtual bool IsValid() const = 0;
    virtual bool IsNull() const = 0;
    virtual int AsInt() const = 0;
    virtual long long AsInt64() const = 0;
    virtual double AsDouble() const = 0;
    virtual bool AsBool() const = 0;
    virtual const char* AsString() const = 0;
    // The member named `name` of an object value.
    virtual JsonNullptr* GetMember(const char* name) = 0;
    // The element at `index` of an array value.
    virtual JsonNullptr* GetItem(long index) = 0;
    virtual long GetSize() const = 0;
    // The JSON text of the value.
    virtual kdx_singlebyte::XString ToString() const = 0;
};

// Answers zero, false, null or "" to everything, itself for members and
// items, and "null" as its text.
class JsonInvalid : public JsonNullptr {
public:
    bool QueryInterface(KDX_IID iid, void** out) override;
    long AddRef() override { return 1; }
    long Release() override { return 1; }

    bool IsValid() const override { return false; }
    bool IsNull() const override { return true; }
    int AsInt() const override { return 0; }
    long long AsInt64() const override { return 0; }
    double AsDouble() const override { return 0.0; }
    bool AsBool() const override { return false; }
    const char* AsString() const override { return ""; }
    JsonNullptr* GetMember(const char*) override { return this; }
    JsonNullptr* GetItem(long) override { return this; }
    long GetSize() const override { return 0; }
    kdx_singlebyte::XString ToString() const override;
};

extern JsonInvalid sm_InvalidJsonObject;
