#version 120

// Scene colour with the linear depth as alpha, scaled: the distance blur
// sets in gently with the distance (with the square of it) and softens the
// far land and the sky by two thirds at most; near and middle distances stay
// sharp. Where no depth was written (the far plane: the cockpit view clears
// the depth before it draws the cockpit, so the world seen through the glass
// has none) the picture stays as it is.
uniform sampler2D depthtexture;
uniform sampler2D colortexture;
uniform vec2 dep;
uniform float alpha;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d = texture2D(depthtexture, uv).r;
    float z = dep.x * dep.y / (dep.y - d * (dep.y - dep.x));
    float far = d < 1.0 ? clamp(z / dep.y, 0.0, 1.0) : 0.0;
    gl_FragColor = vec4(texture2D(colortexture, uv).rgb, clamp(far * far * alpha * 0.6, 0.0, 1.0));
}
