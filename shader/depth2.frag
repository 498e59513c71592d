#version 120

// The depth buffer as linear grey, for the developer views.
uniform sampler2D depthtexture;
uniform vec2 dep;
void main()
{
    float d = texture2D(depthtexture, gl_TexCoord[0].st).r;
    float z = dep.x * dep.y / (dep.y - d * (dep.y - dep.x));
    gl_FragColor = vec4(vec3(sqrt(clamp(z / dep.y, 0.0, 1.0))), 1.0);
}
