#pragma once
// Scalar helpers of the kazmath maths library (the subset the engine uses).

typedef float kmScalar;
typedef unsigned char kmBool;
typedef unsigned int kmEnum;

#define kmPI 3.14159265358979323846f
#define kmPIOver180 (kmPI / 180.0f)
#define kmPIUnder180 (180.0f / kmPI)
#define kmEpsilon 0.0001f

kmScalar kmSQR(kmScalar s);
kmScalar kmDegreesToRadians(kmScalar degrees);
kmScalar kmRadiansToDegrees(kmScalar radians);
kmScalar kmMin(kmScalar lhs, kmScalar rhs);
kmScalar kmMax(kmScalar lhs, kmScalar rhs);
// Equal within kmEpsilon.
kmBool kmAlmostEqual(kmScalar lhs, kmScalar rhs);
