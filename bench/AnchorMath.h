// What the headless anchors share to draw as the game does: column-major matrices as GL takes them, the game's
// view and projection, and shader building.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <string>

namespace vesk::bench {

// What the game's frame gives its textures and lit materials: the "Anisotropy" setting's default (2), and the rim
// factor's bounds (world units: the camera distance of the node's box centre, from the near to the far bound, onto
// 0 to 1, when no irradiance volume moves them).
constexpr float kGameAnisotropy = 2.0f;
constexpr float kRimNear = 3.6835f;
constexpr float kRimFar = 30.5273f;

using Vector = std::array<float, 3>;
// Column-major, as GL takes it: element (row, column) at column * 4 + row.
using Matrix = std::array<float, 16>;

Matrix Multiply(const Matrix& a, const Matrix& b);
Vector Subtract(const Vector& a, const Vector& b);
Vector Cross(const Vector& a, const Vector& b);
float Dot(const Vector& a, const Vector& b);
Vector Normalize(const Vector& v);
// A right-handed perspective projection onto -1 to 1 in depth.
Matrix Perspective(float fieldOfView, float aspect, float zNear, float zFar);
Matrix LookAt(const Vector& eye, const Vector& direction, const Vector& up);
// The game draws its view in landscape and turns it a quarter onto the portrait surface: the landscape
// picture's x becomes the surface's -y, its y the surface's x.
Matrix QuarterTurn();
// A translation.
Matrix Translation(const Vector& position);
// The rim factor the game's frame gives a lit node whose box centre stands there, seen from the eye.
float RimFactor(const Vector& eye, const Vector& centre);

// The shader of the kind, or 0 (with a message naming what) when it does not compile.
GLuint CompileShader(GLenum kind, const std::string& text, const char* what);
// The program of the two sources, each after the defines, its attributes bound at the locations given in order;
// 0 when it does not build.
GLuint BuildProgram(const std::string& defines, const std::string& vertexText, const std::string& fragmentText,
                    std::initializer_list<const char*> attributes, const char* what);
bool HasExtension(const char* name);

} // namespace vesk::bench
