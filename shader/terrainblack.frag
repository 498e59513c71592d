#version 120

// The ground as a near-black mask; a faint rim of height keeps hills readable
// in the ray source without letting them shine.
varying float height;
void main()
{
    float rim = clamp(height * 0.0002, 0.0, 0.03);
    gl_FragColor = vec4(vec3(rim) * gl_Color.rgb, 1.0);
}
