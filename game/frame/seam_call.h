#pragma once
// Calling a seam that may not be installed yet: an empty seam does nothing,
// an empty query answers "no".
template <typename F, typename... A>
inline void Seam(F* f, A... a)
{
    if (f)
        f(a...);
}
inline bool Ask(bool (*f)())
{
    return f && f();
}
